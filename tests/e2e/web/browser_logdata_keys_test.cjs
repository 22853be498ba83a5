// Keys, replay and display units of the Logdata view in Chromium against the real program: `?`
// shows the shortcut sheet with the Logdata keys; Space replays the cursor (legends and the map
// marker follow) at 1× and, after Shift+Space, at 4× (the cursor's pace against the page's own
// clock), a zoomed window pages on when the cursor leaves it; the units chosen in Settings
// (mph, m/s², °F) reach the chart titles, legends and statistics. Screenshots in both themes.
// Usage: node browser_logdata_keys_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser logdata keys');
const { check, openPage, shot, until, sleep, WORKDIR, BASE } = B;

const DAY = '2024-06-06';
const CHARTS = ['GPS_Speed/Velocity', 'Accelerometer/AccelX', 'Baro_Pressure/Temperature'];

function makeLog() {
  const root = path.join(WORKDIR, 'logfiles');
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', root, '--date', DAY, '--logs', '1', '--minutes', '2', '--rate-imu', '100', '--seed', '9'],
    { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['convert', root, DAY, '1'], { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['process', root, DAY, '1'], { stdio: 'ignore' });
}

async function settled(page) {
  await sleep(250);
  return until(page, (n) => {
    const ps = [...(window.morvane.logdata?.stack.panels.values() || [])];
    return ps.length === n && ps.every((p) => !p.loading && p.pointCount() > 0);
  }, CHARTS.length, 60000);
}

// The cursor's advance per second of the page's clock while replaying for ms.
async function pace(page, ms) {
  return page.evaluate(async (wait) => {
    const v = window.morvane.logdata.view;
    const t0 = v.cursor;
    const c0 = performance.now();
    await new Promise((r) => setTimeout(r, wait));
    return (v.cursor - t0) / ((performance.now() - c0) / 1000);
  }, ms);
}

const titles = (page) => page.$$eval('.chart-title', (els) => els.map((e) => e.textContent));
const statUnits = (page) => page.$$eval('.stats-table tbody th', (els) => els.map((e) => e.textContent));

B.run(async (context) => {
  makeLog();
  const page = await openPage(context);
  const charts = CHARTS.map((c) => `chart=${c}`).join('&');
  await page.goto(`${BASE}/?log=${DAY}.1&${charts}&win=10~40#view_logdata`);
  await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 });
  check('the log opens with its charts', await settled(page));

  // `?`: the sheet lists the Logdata keys beside the general ones.
  await page.keyboard.press('?');
  const sheet = await until(page, () => {
    const secs = [...document.querySelectorAll('dialog[open] .shortcut-section')];
    return secs.length ? secs.map((s) => ({ title: s.querySelector('h3').textContent, keys: [...s.querySelectorAll('dt')].map((d) => d.textContent) })) : null;
  });
  const ld = sheet && sheet.find((s) => s.title === 'Logdata');
  check('? shows the shortcut sheet with a Logdata section naming Space and Shift+Space',
    ld && ld.keys.includes('Space') && ld.keys.includes('Shift+Space') && sheet.some((s) => s.title === 'Everywhere' && s.keys.includes('?')), sheet);
  await shot(page, 'keys_01_sheet_light');
  await page.evaluate(() => window.morvane.prefs.set('theme', 'dark'));
  await sleep(200);
  await shot(page, 'keys_02_sheet_dark');
  await page.keyboard.press('Escape');
  await page.evaluate(() => window.morvane.prefs.set('theme', 'light'));
  check('Esc closes the sheet', await until(page, () => !document.querySelector('dialog[open]')));

  // Space: replay from the start of the window at 1×; legends and the map marker follow.
  await page.keyboard.press('Space');
  const started = await page.evaluate(() => ({ playing: window.morvane.logdata.replay.playing, cursor: window.morvane.logdata.view.cursor }));
  check('Space starts the replay at the window start', started.playing && Math.abs(started.cursor - 10) < 0.5, started);
  const legend0 = await page.$$eval('.u-legend .u-value', (els) => els.map((e) => e.textContent).join('|'));
  const markerAt = () => page.evaluate(() => { const m = window.morvane.logdata.map.marker; return m._map ? JSON.stringify(m.getLatLng()) : null; });
  const marker0 = await markerAt();
  const pace1 = await pace(page, 1500);
  const legend1 = await page.$$eval('.u-legend .u-value', (els) => els.map((e) => e.textContent).join('|'));
  const marker1 = await markerAt();
  check('1×: the cursor runs at the page clock\'s pace', pace1 > 0.5 && pace1 < 1.05, pace1);
  check('the legends follow the replaying cursor', legend0 !== legend1 && !legend1.includes('—'), { legend0, legend1 });
  check('the map marker follows the replaying cursor', marker0 && marker1 && marker0 !== marker1, { marker0, marker1 });
  await shot(page, 'keys_03_replay');

  await page.keyboard.press('Shift+Space');
  const speed = await page.textContent('.ld-replay-speed');
  const pace4 = await pace(page, 1500);
  check('Shift+Space: 4×, the cursor runs four times as fast', speed === '4×' && pace4 / pace1 > 3 && pace4 / pace1 < 5, { speed, pace1, pace4 });
  await page.keyboard.press('Space');
  const paused = await page.evaluate(() => window.morvane.logdata.view.cursor);
  await sleep(400);
  const still = await page.evaluate(() => ({ c: window.morvane.logdata.view.cursor, p: window.morvane.logdata.replay.playing }));
  check('Space pauses the replay', !still.p && still.c === paused, { paused, still });

  // The Replay button plays; Space with the focus still on it pauses once (not twice).
  await page.click('.ld-replay');
  const clicked = await page.evaluate(() => window.morvane.logdata.replay.playing);
  await page.keyboard.press('Space');
  await sleep(300);
  const afterSpace = await page.evaluate(() => window.morvane.logdata.replay.playing);
  check('the Replay button plays, Space on the focused button pauses', clicked && !afterSpace, { clicked, afterSpace });

  // Leaving the zoomed window pages on, keeping its span.
  await page.evaluate(() => window.morvane.logdata.view.setCursor(39.5, 'test'));
  await page.keyboard.press('Space');
  const paged = await until(page, () => { const w = window.morvane.logdata.view.window; return w && w[0] > 10 ? w : null; }, null, 5000);
  await page.keyboard.press('Space');
  check('the window pages on with the cursor, same span', paged && Math.abs((paged[1] - paged[0]) - 30) < 1e-6 && paged[0] <= 41, paged);

  // Units from Settings reach titles, legends and statistics.
  await page.evaluate(() => window.morvane.logdata.view.setWindow([10, 40]));
  await settled(page);
  const before = await page.evaluate(() => window.morvane.logdata.stack.traceData().map((d) => ({ t: d.trace, y: d.y[0], unit: d.unit.unit })));
  await page.evaluate(() => { const p = window.morvane.prefs; p.set('speed', 'mph'); p.set('accel', 'ms2'); p.set('temp', 'f'); });
  await settled(page);
  const t = await titles(page);
  const st = await statUnits(page);
  const after = await page.evaluate(() => window.morvane.logdata.stack.traceData().map((d) => ({ t: d.trace, y: d.y[0], unit: d.unit.unit })));
  const by = (list, name) => list.find((d) => d.t === name);
  const v0 = by(before, 'Velocity');
  const v1 = by(after, 'Velocity');
  const T0 = by(before, 'Temperature');
  const T1 = by(after, 'Temperature');
  check('chart titles name mph, m/s² and °F', t.some((x) => x.includes('Velocity mph')) && t.some((x) => x.includes('AccelX m/s²')) &&
    t.some((x) => x.includes('Temperature °F')), t);
  check('statistics name the chosen units', st.some((x) => x.includes('mph')) && st.some((x) => x.includes('°F')), st);
  check('values are converted (km/h → mph, °C → °F)', v0 && v1 && v0.unit === 'km/h' && Math.abs(v1.y - v0.y / 1.609344) < 1e-6 * Math.max(1, v0.y) &&
    T0 && T1 && T0.unit === '°C' && Math.abs(T1.y - (T0.y * 1.8 + 32)) < 1e-6 * Math.max(1, Math.abs(T1.y)), { before, after });
  await shot(page, 'keys_04_units');
  await page.evaluate(() => { const p = window.morvane.prefs; p.set('speed', 'kmh'); p.set('accel', 'g'); p.set('temp', 'c'); });
});
