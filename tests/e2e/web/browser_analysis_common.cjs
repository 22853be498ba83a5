// Shared pieces of the Logdata analysis browser tests (track colour, cursors A/B, XY plot): a
// processed generated log with laps, the page opened on it with a speed and an acceleration chart,
// and waiting for the charts to settle.
'use strict';
const path = require('path');
const { execFileSync } = require('child_process');

const DAY = '2024-06-04';
const SPEED = 'GPS_Speed/Velocity';
const ACCEL = 'Accelerometer/AccelX';

module.exports = function analysisCommon(B) {
  const { openPage, until, sleep, BASE, WORKDIR } = B;

  function makeLog() {
    const root = path.join(WORKDIR, 'logfiles');
    execFileSync(process.env.MV_SAMPLEGEN, ['--out', root, '--date', DAY, '--logs', '1', '--minutes', '4', '--rate-imu', '100', '--seed', '7',
      '--laps', '3', '--lap-variation', '0.1'], { stdio: 'ignore' });
    execFileSync(process.env.MV_TOOL, ['convert', root, DAY, '1'], { stdio: 'ignore' });
    execFileSync(process.env.MV_TOOL, ['process', root, DAY, '1'], { stdio: 'ignore' });
  }

  // Waits until the charts hold the data of the current window.
  async function settled(page) {
    await sleep(250);
    return until(page, () => {
      const ps = [...window.morvane.logdata.stack.panels.values()];
      return ps.length && ps.every((p) => !p.loading && p.pointCount() > 0);
    });
  }

  // The log in the Logdata view with a speed and an acceleration chart, charts and track loaded.
  async function openLog(context) {
    makeLog();
    const page = await openPage(context);
    await page.goto(`${BASE}/?log=${DAY}.1&chart=${SPEED}&chart=${ACCEL}#view_logdata`);
    await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 });
    await until(page, () => window.morvane.logdata && window.morvane.logdata.stack.panels.size === 2 && window.morvane.logdata.map.pts, null, 60000);
    await settled(page);
    return page;
  }

  // The laps of the log in the laps bar (their numbers).
  const laps = (page) => until(page, () => {
    const b = [...document.querySelectorAll('.laps-bar:not([hidden]) .lap-btn')];
    return b.length ? b.map((x) => Number(x.dataset.lap)) : null;
  }, null, 20000);

  // Switches the theme and waits until the page has drawn itself in it.
  async function theme(page, name) {
    await page.evaluate((t) => window.morvane.prefs.set('theme', t), name);
    await until(page, (t) => document.documentElement.dataset.theme === t, name);
    await settled(page);
    await sleep(400);
  }

  const near = (a, b, tol = 1e-9) => Math.abs(a - b) <= tol * Math.max(1, Math.abs(b));

  return { DAY, SPEED, ACCEL, settled, openLog, laps, theme, near };
};
