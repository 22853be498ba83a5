// The lap comparison in Chromium against the real program on a generated day of two processed
// logs with three laps each, the third lap losing a known time in one corner: "Compare laps" from
// the Logdata laps bar overlays the laps of the log (fastest starred and the reference,
// theoretical best), speed and delta-time charts hold one line per lap and no more points than
// the chart is wide, the delta at the line matches the lap-time differences of the truth, D
// switches between time and distance, a hover puts one marker per lap on the map, "where you
// lost time" names the known corner and zooms there (the delta starts at zero there), and all
// logs of the day can be compared at once. Screenshots in the light and the dark theme.
// Usage: node browser_compare_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser compare');
const { check, openPage, shot, until, sleep, WORKDIR } = B;

const DAY = '2024-06-05';

function makeDay() {
  const root = path.join(WORKDIR, 'logfiles');
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', root, '--date', DAY, '--logs', '2', '--minutes', '1', '--laps', '3',
    '--lap-loss', '3,1.5', '--rate-imu', '50', '--seed', '7'], { stdio: 'ignore' });
  for (const n of ['1', '2']) {
    execFileSync(process.env.MV_TOOL, ['convert', root, DAY, n], { stdio: 'ignore' });
    execFileSync(process.env.MV_TOOL, ['process', root, DAY, n], { stdio: 'ignore' });
  }
  return JSON.parse(fs.readFileSync(path.join(root, 'truth.json'), 'utf8')).logs[0];
}

const near = (a, b, tol) => Math.abs(a - b) <= tol;

// What the comparison shows: laps, reference, axis, window and what every chart holds.
const facts = () => {
  const c = window.morvane.compare;
  const v = c.view;
  return {
    laps: v.laps.map((l) => ({ key: l.key, lap: l.lap, n: l.n, time: l.time, color: l.color })),
    chosen: v.chosen.slice(),
    ref: v.ref,
    axis: v.axis,
    window: v.window,
    charts: [...c.charts.charts.values()].map((ch) => ({
      id: ch.def.id, loading: ch.loading, points: ch.pointCount(), width: ch.u ? ch.u.bbox.width : 0,
      series: ch.series.map((s) => ({ key: s.key, color: s.color, ref: s.ref, n: s.x.length,
        x0: s.x[0], x1: s.x[s.x.length - 1], y0: s.y[0], y1: s.y[s.y.length - 1], allZero: s.y.every((y) => y === 0 || Number.isNaN(y)) })),
    })),
    bar: [...document.querySelectorAll('.cmp-lap')].map((b) => ({ key: b.dataset.key, on: b.getAttribute('aria-pressed') === 'true',
      star: !!b.querySelector('.lap-best'), ref: !!b.querySelector('.cmp-ref-badge'), text: b.textContent })),
    tb: document.querySelector('.cmp-tb')?.textContent || '',
    losses: c.losses(),
  };
};

// Waits until every chart holds data for the current state, then returns the facts.
async function settled(page, pred = () => true) {
  const end = Date.now() + 30000;
  let f = null;
  for (;;) {
    await sleep(300);
    const ready = await page.evaluate(() => {
      const c = window.morvane.compare;
      const cs = c && [...c.charts.charts.values()];
      return !!(cs && cs.length && cs.every((ch) => !ch.loading && ch.series.length && ch.pointCount() > 0));
    });
    f = await page.evaluate(facts);
    if ((ready && pred(f)) || Date.now() > end) return f;
  }
}

B.run(async (context) => {
  const truth = makeDay();
  const page = await openPage(context);

  // Open log 1 in Logdata, then "Compare laps" from its laps bar.
  await until(page, (ds) => window.morvane.model.days.has(ds), DAY);
  await page.evaluate((ds) => window.morvane.model.select(ds, 1), DAY);
  await (await page.waitForSelector('button[data-fk="open"]:not([disabled])', { timeout: 15000 })).click();
  await page.waitForSelector('.laps-bar:not([hidden]) .laps-compare', { timeout: 60000 });
  // The fastest lap selected in Logdata: it is compared with the next fastest.
  const fastest = truth.lap_times.indexOf(Math.min(...truth.lap_times));
  const refKey = `${DAY}.1.${fastest + 1}`;
  const byTime = truth.lap_times.map((t, k) => [t, k]).sort((a, b) => a[0] - b[0]).map(([, k]) => `${DAY}.1.${k + 1}`);
  await page.click(`.lap-btn[data-lap="${fastest + 1}"]`);
  await page.click('.laps-bar .laps-compare');
  check('Compare laps shows the comparison view', await until(page, () => window.morvane.view === 'view_lapdata_multi'));
  let f = await settled(page, (x) => x.chosen.length > 0);
  check('the lap selected in Logdata (the fastest) is compared with the next fastest',
    JSON.stringify(f.chosen) === JSON.stringify(byTime.slice(0, 2)) && f.ref === refKey, { chosen: f.chosen, byTime });
  await page.click(`.cmp-lap[data-key="${byTime[2]}"]`);
  f = await settled(page, (x) => x.chosen.length === 3);
  check('lap bar: the three laps of the log, all overlaid, fastest starred and the reference',
    f.bar.length === 3 && f.bar.every((b) => b.on) && f.bar.filter((b) => b.star).length === 1 &&
    f.bar.find((b) => b.star).key === refKey && f.bar.find((b) => b.ref).key === refKey && f.ref === refKey, f.bar);
  check('lap bar: true lap times', f.laps.every((l, k) => near(l.time, truth.lap_times[k], 0.05)), f.laps);
  const tb = /Theoretical best (\d+):(\d+\.\d+)/.exec(f.tb);
  const tbTime = tb ? Number(tb[1]) * 60 + Number(tb[2]) : NaN;
  check('theoretical best: shown, not slower than the fastest lap, not faster than its sectors allow',
    tbTime <= Math.min(...truth.lap_times) + 0.001 && tbTime > Math.min(...truth.lap_times) - 3, f.tb);
  const speed = f.charts.find((c) => c.id !== 'delta');
  const delta = f.charts.find((c) => c.id === 'delta');
  check('speed and delta charts: one line per lap in the lap\'s colour, the reference marked',
    speed && delta && [speed, delta].every((c) => c.series.length === 3 &&
      c.series.every((s) => s.color === f.laps.find((l) => l.key === s.key).color && s.ref === (s.key === refKey))), f.charts);
  check('no chart holds more points per lap than it is wide', f.charts.every((c) => c.points > 10 && c.points <= c.width), f.charts);
  const lapEnd = (s) => truth.lap_times[f.laps.findIndex((l) => l.key === s.key)] - truth.lap_times[fastest];
  check('delta at the line: each lap behind the reference by its lap-time difference (0.1 s)',
    delta.series.every((s) => (s.ref ? s.allZero : near(s.y1, lapEnd(s), 0.1))), delta.series.map((s) => [s.y1, lapEnd(s)]));
  check('time axis: the charts run over the lap times', f.axis === 'time' && speed.series.every((s) => s.x0 < 1 && s.x1 > 38), speed.series);
  await shot(page, 'cmp_01_time');

  // Hover in the speed chart: the cursor and one marker per lap on the map.
  const box = await (await page.$('.cmp-chart:not(.cmp-delta) .u-over')).boundingBox();
  await page.mouse.move(box.x + box.width * 0.4, box.y + box.height / 2);
  const markers = await until(page, () => {
    const c = window.morvane.compare;
    const ms = c.view.chosen.map((k) => c.map.markerPointOf(k));
    return ms.every(Boolean) ? ms : null;
  });
  check('hover: a cursor, and one marker per overlaid lap on the map', markers && markers.length === 3, markers);
  const legend = await page.$$eval('.cmp-delta .u-legend .u-value', (els) => els.map((e) => e.textContent));
  check('delta legend: values with their sign', legend.slice(1).some((t) => /^[+−-]\d/.test(t)) && legend.slice(1).every((t) => /s$|—/.test(t)), legend);
  await page.mouse.move(5, 5);
  // Arrow keys on a focused chart move the cursor.
  await page.focus('.cmp-delta .chart-plot');
  const before = await page.evaluate(() => window.morvane.compare.view.cursor);
  await page.keyboard.press('ArrowRight');
  const after = await page.evaluate(() => window.morvane.compare.view.cursor);
  check('ArrowRight on a focused chart moves the cursor forward', Number.isFinite(after) && after > before, { before, after });

  // D: distance axis, the laps aligned by distance.
  await page.click('.cmp-title');
  await page.keyboard.press('d');
  f = await settled(page, (x) => x.axis === 'distance');
  const dspeed = f.charts.find((c) => c.id !== 'delta');
  const ddelta = f.charts.find((c) => c.id === 'delta');
  check('D: distance axis, every lap from 0 to about the reference length',
    f.axis === 'distance' && dspeed.series.every((s) => s.x0 < 30 && s.x1 > 0.9 * ddelta.series[0].x1) && ddelta.series[0].x0 === 0,
    { axis: f.axis, s: dspeed.series });
  check('distance axis: the delta at the line is still the lap-time difference',
    ddelta.series.every((s) => (s.ref ? s.allZero : near(s.y1, lapEnd(s), 0.1))), ddelta.series.map((s) => [s.y1, lapEnd(s)]));
  await shot(page, 'cmp_02_distance');

  // Where lap 3 lost time: the known corner first; a click zooms there and the delta starts at zero.
  const lossKey = `${DAY}.1.${truth.lap_loss.lap}`;
  await page.click(`.cmp-lap[data-key="${lossKey}"]`);
  await page.click(`.cmp-lap[data-key="${lossKey}"]`);
  f = await settled(page);
  const { corner_start_m: c0, recovered_m: c1 } = truth.lap_loss;
  const top = f.losses[0];
  check('lost time: up to three stretches, largest first', f.losses.length >= 1 && f.losses.length <= 3 &&
    f.losses.every((s, i) => i === 0 || s.gain <= f.losses[i - 1].gain), f.losses);
  check('lost time: the largest is the known corner, about the known loss', top && top.from >= c0 - 60 && top.from <= c1 &&
    top.to >= c0 && top.to <= c1 + 60 && near(top.gain, truth.lap_loss.seconds, 0.5), { top, c0, c1 });
  const title = await page.textContent('.cmp-losses .stats-title');
  check('lost time: names the lap and the reference', title.includes(`lap ${truth.lap_loss.lap}`) && title.includes(`${fastest + 1}`), title);
  await shot(page, 'cmp_03_losses');
  await page.click('.cmp-loss');
  f = await settled(page, (x) => x.window);
  const zd = f.charts.find((c) => c.id === 'delta');
  check('a lost-time stretch zooms every chart there on the distance axis', f.axis === 'distance' && f.window &&
    f.window[0] <= top.from && f.window[1] >= top.to && f.window[1] - f.window[0] < 3 * (top.to - top.from) + 50, { w: f.window, top });
  check('zoomed: the delta starts at zero at the window and the loss shows inside it',
    zd.series.every((s) => near(s.x0, f.window[0], 1) && s.y0 === 0) && zd.series.find((s) => s.key === lossKey).y1 > 0.6 * top.gain,
    zd.series);
  const marked = await page.evaluate(() => {
    const m = window.morvane.compare.map;
    return { shown: m.shownPoints(), all: m.laps.map((l) => l.pts.length) };
  });
  check('zoomed: the map marks that stretch of every lap', marked.shown.length === 3 &&
    marked.shown.every((k, i) => k > 2 && k < 0.6 * marked.all[i]), marked);
  await shot(page, 'cmp_04_zoom');

  // The address holds the comparison: a reload shows the same laps, reference, axis and window.
  const zoomed = f;
  await page.reload();
  f = await settled(page, (x) => x.laps.length === 3 && x.window);
  const sameWin = zoomed.window && f.window && near(f.window[0], zoomed.window[0], 1e-6) && near(f.window[1], zoomed.window[1], 1e-6);
  check('a reload restores the laps, the reference, the axis and the zoomed window',
    JSON.stringify(f.chosen) === JSON.stringify(zoomed.chosen) && f.ref === zoomed.ref && f.axis === 'distance' && sameWin &&
    f.charts.length === zoomed.charts.length, { zoomed: [zoomed.chosen, zoomed.ref, zoomed.window], after: [f.chosen, f.ref, f.axis, f.window] });

  // Back to time; the dark theme.
  await page.keyboard.press('0');
  await page.keyboard.press('d');
  f = await settled(page, (x) => x.axis === 'time');
  check('D again: back to the time axis, whole lap', f.axis === 'time' && !f.window, { axis: f.axis, w: f.window });
  await page.evaluate(() => window.morvane.prefs.set('theme', 'dark'));
  await settled(page);
  await shot(page, 'cmp_05_dark');
  await page.evaluate(() => window.morvane.prefs.set('theme', 'light'));

  // Lost-time stretches on made-up deltas (10 m grid): where they start and end and their gain.
  const cases = await page.evaluate(async () => {
    const { lossSegments } = await import('/static/js/state/compare_view.js');
    const d = Array.from({ length: 101 }, (_, i) => i * 10);
    const ramp = (x, a, b, h) => (x <= a ? 0 : x >= b ? h : (h * (x - a)) / (b - a));
    const run = (f) => lossSegments(d, d.map(f)).map((s) => [s.from, s.to, Math.round(s.gain * 1000) / 1000]);
    return {
      none: lossSegments([], []),
      invalid: run(() => NaN),
      gainsOnly: run((x) => -x / 1000),
      twoCorners: run((x) => ramp(x, 300, 400, 1) + ramp(x, 700, 760, 0.6)),
      dipInside: run((x) => ramp(x, 300, 500, 1) - (x === 400 ? 0.04 : 0)),
      noise: run((x) => (x % 20 ? 0.01 : 0)),
    };
  });
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  check('lost time on made-up deltas: nothing without a loss, two corners apart, a small dip does not cut a corner',
    same(cases.none, []) && same(cases.invalid, []) && same(cases.gainsOnly, []) && same(cases.noise, []) &&
    same(cases.twoCorners, [[300, 400, 1], [700, 760, 0.6]]) && cases.dipInside.length === 1 &&
    cases.dipInside[0][0] >= 300 && cases.dipInside[0][0] <= 310 && cases.dipInside[0][1] >= 490 && cases.dipInside[0][2] === 1, cases);

  // All logs of the day: six laps, each named with its log.
  await page.selectOption('.cmp-picker', JSON.stringify({ ds: DAY, all: true }));
  f = await settled(page, (x) => x.laps.length === 6);
  check('all logs of the day: the laps of both logs, named with their log', f.laps.length === 6 &&
    f.laps.filter((l) => l.n === 2).length === 3 && f.bar.filter((b) => b.text.includes('#2')).length === 3,
  { bar: f.bar, laps: f.laps.length, status: await page.$eval('.cmp-status', (e) => e.textContent) });
  check('all logs of the day: the fastest three overlaid', f.chosen.length === 3, f.chosen);
  const day = f;
  await page.reload();
  f = await settled(page, (x) => x.laps.length === 6);
  check('a reload restores all logs of the day with the same laps overlaid', f.laps.length === 6 &&
    JSON.stringify(f.chosen) === JSON.stringify(day.chosen) && f.ref === day.ref, { day: day.chosen, after: f.chosen });
  await shot(page, 'cmp_06_day');
});
