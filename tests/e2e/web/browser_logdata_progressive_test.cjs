// Progressive loading in Chromium against the real program: a large generated log (40 min, IMU
// at 400 Hz, processed) opened from the address with a GPS speed chart and a gyroscope chart.
// The service answers with the GPS groups first and reads the rest group by group: the track and
// the first chart are drawn from the first answer, the gyroscope chart once the rest is there,
// and the jobs drawer shows the load with its progress. Prints the time to the first chart and
// the time to everything, as the page saw them, and whether the rest was still being read when
// the first chart was drawn (bench/web/progressive_load_bench.sh measures the service alone).
// Usage: node browser_logdata_progressive_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser logdata progressive');
const { check, openPage, shot, until, WORKDIR, BASE } = B;

const DAY = '2024-06-07';

function makeLog() {
  const root = path.join(WORKDIR, 'logfiles');
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', root, '--date', DAY, '--logs', '1', '--minutes', '40', '--rate-imu', '400', '--seed', '2'],
    { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['convert', root, DAY, '1'], { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['process', root, DAY, '1'], { stdio: 'ignore' });
  return fs.statSync(path.join(root, DAY, 'LOG01', 'LOG01_out.mat')).size;
}

// Watches the view every animation frame from the page's start: when the track and the first
// chart were drawn, what was still missing then, and when everything was there.
function watch() {
  return new Promise((resolve) => {
    const out = { first: null, all: null, atFirst: null, progress: [] };
    const step = () => {
      const ld = window.morvane && window.morvane.logdata;
      const panels = ld ? [...ld.stack.panels.values()] : [];
      const drawn = panels.map((p) => p.pointCount() > 0 && !p.loading);
      const job = window.morvane && window.morvane.jobs.list.find((j) => j.kind === 'load');
      if (job && job.status === 'running' && Number.isFinite(job.progress) && out.progress[out.progress.length - 1] !== job.progress) out.progress.push(job.progress);
      if (out.first === null && panels.length === 2 && drawn[0] && ld.map.pts && ld.map.pts.length > 100) {
        out.first = performance.now();
        out.atFirst = { second: drawn[1], job: job ? job.status : null, status: document.querySelector('.ld-status').textContent };
      }
      if (out.first !== null && drawn.length === 2 && drawn.every(Boolean) && (!job || job.status !== 'running')) {
        out.all = performance.now();
        out.job = job ? { status: job.status, message: job.message, title: job.title } : null;
        resolve(out);
        return;
      }
      if (performance.now() > 100000) { resolve(out); return; }
      requestAnimationFrame(step);
    };
    step();
  });
}

B.run(async (context) => {
  const bytes = makeLog();
  const page = await openPage(context);
  await page.goto(`${BASE}/?log=${DAY}.1&chart=GPS_Speed/Velocity&chart=Gyroscope/GyroX#view_logdata`);
  const seen = await page.evaluate(watch);
  check('the track and the first chart are drawn', seen.first !== null, seen);
  // The load job is made when the first groups arrive ahead of the rest; whether the rest is still
  // being read when the first chart is drawn depends on the disk (a warm cache reads it in ms).
  check('the first groups came ahead of the rest: a load job was shown', seen.atFirst && seen.atFirst.job !== null, seen.atFirst);
  check('then every chart is drawn and the load job ends as done', seen.all !== null && seen.job && seen.job.status === 'done' &&
    seen.job.message === 'loaded', seen.job);
  check('the jobs drawer got the load progress as fractions', seen.progress.length > 0 && seen.progress.every((p) => p >= 0 && p <= 1), seen.progress);
  if (seen.first !== null && seen.all !== null) {
    console.log(`progressive load of a ${(bytes / 1e6).toFixed(0)} MB data set: first chart and track after ${(seen.first / 1000).toFixed(2)} s, ` +
      `everything after ${(seen.all / 1000).toFixed(2)} s (ratio ${(seen.all / seen.first).toFixed(2)}), from the page's start; ` +
      `rest still loading at the first chart: ${seen.atFirst.job === 'running' ? 'yes' : 'no'}`);
  }
  const structure = await page.evaluate(() => window.morvane.logdata.view.charts.map((c) => c.traces.map((t) => `${t.group}/${t.trace}`).join(',')));
  check('the layout from the address is kept', structure.join('|') === 'GPS_Speed/Velocity|Gyroscope/GyroX', structure);
  await page.click('.jobs-toggle');
  const row = await until(page, () => document.querySelector('#jobs-panel')?.textContent || '');
  check('the jobs drawer lists the load', /Load LOG01/.test(row), row);
  await shot(page, 'progressive_01_loaded');
});
