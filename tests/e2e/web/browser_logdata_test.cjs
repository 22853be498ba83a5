// The chart journey in Chromium against the real program on a processed generated log with
// laps: "Open in Logdata" from Logfiles, GPS speed and AccelX searched in the channel tree and
// dragged into charts, the laps bar (a lap click zooms to the lap), zoom boxes (both ways) and
// wheel zooms with the mouse (no request asks for, and no chart holds, more points than the
// chart is wide in device pixels; the whole-log view keeps the trace's extreme values), hover
// moves the map marker, a click on the track moves the chart cursor, and a reload brings back
// the same log, charts and window. Screenshots of each step go to the output folder (also one
// in the dark theme).
// Usage: node browser_logdata_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser logdata');
const { check, openPage, shot, until, sleep, WORKDIR } = B;

const DAY = '2024-06-03';
const SPEED = { group: 'GPS_Speed', trace: 'Velocity' };
const ACCEL = { group: 'Accelerometer', trace: 'AccelX' };

function makeLog() {
  const root = path.join(WORKDIR, 'logfiles');
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', root, '--date', DAY, '--logs', '2', '--minutes', '4', '--rate-imu', '100', '--seed', '11',
    '--laps', '3', '--lap-variation', '0.1'],
    { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['convert', root, DAY, '1', '2'], { stdio: 'ignore' });  // log 2 stays unprocessed
  execFileSync(process.env.MV_TOOL, ['process', root, DAY, '1'], { stdio: 'ignore' });
}

// What the charts hold and how wide they are (device pixels of the plot area).
const chartFacts = () => {
  const ld = window.morvane.logdata;
  return [...ld.stack.panels.values()].map((p) => ({
    traces: p.traces.map((t) => `${t.group}/${t.trace}`), points: p.pointCount(), width: p.u.bbox.width, loading: p.loading,
  }));
};

// Waits until no chart is loading and returns the chart facts.
async function settled(page) {
  await sleep(250);
  return until(page, () => {
    const ld = window.morvane.logdata;
    const ps = [...ld.stack.panels.values()];
    return ps.length && ps.every((p) => !p.loading && p.pointCount() > 0) ? true : null;
  }).then(() => page.evaluate(chartFacts));
}

async function dragTrace(page, tr, target) {
  await page.fill('.ld-side input[type="search"]', tr.trace);
  const sel = `.ch-trace[data-group="${tr.group}"][data-trace="${tr.trace}"]`;
  await page.waitForSelector(sel, { timeout: 10000 });
  await page.dragAndDrop(sel, target);
}

B.run(async (context) => {
  makeLog();
  const page = await openPage(context);

  // Open the log from Logfiles.
  await until(page, (ds) => window.morvane.model.days.has(ds), DAY);
  await page.evaluate((ds) => window.morvane.model.select(ds, 1), DAY);
  const open = await page.waitForSelector('button[data-fk="open"]:not([disabled])', { timeout: 15000 });
  await open.click();
  const loaded = await until(page, () => document.querySelectorAll('.ch-group').length > 3, null, 60000);
  check('Open in Logdata shows the channel tree of the log', loaded);
  check('address names the log', new URL(page.url()).searchParams.get('log') === `${DAY}.1`, page.url());

  // Search on name and unit.
  await page.fill('.ld-side input[type="search"]', 'km/h');
  const byUnit = await page.$$eval('.ch-trace', (els) => els.map((e) => e.dataset.trace));
  check('search on the unit finds the speed traces', byUnit.includes(SPEED.trace), byUnit);

  // GPS speed, then AccelX into a new chart, both dragged onto the "new chart" slot.
  await dragTrace(page, SPEED, '.chart-slot');
  await dragTrace(page, ACCEL, '.chart-slot');
  let facts = await settled(page);
  check('two charts, one trace each', facts.length === 2 && facts[0].traces[0] === `${SPEED.group}/${SPEED.trace}` &&
    facts[1].traces[0] === `${ACCEL.group}/${ACCEL.trace}`, facts);
  check('whole log: no chart holds more points than its width', facts.every((f) => f.points > 10 && f.points <= f.width), facts);
  await shot(page, 'ld_01_charts');

  // The whole-log chart of AccelX keeps the trace's extremes (min/max reduction, no spike lost).
  const extremes = await page.evaluate(async (tr) => {
    const ld = window.morvane.logdata;
    const r = await window.morvane.bridge.request('logdata', 'rqst_stats', tr);
    const p = [...ld.stack.panels.values()].find((x) => x.traces[0].trace === tr.trace);
    const d = p.data.get(`${tr.group}/${tr.trace}`);
    const scale = p.units[0].scale;
    let lo = Infinity;
    let hi = -Infinity;
    for (const v of d.y) { lo = Math.min(lo, v); hi = Math.max(hi, v); }
    return { lo: lo / scale, hi: hi / scale, min: r.content.min, max: r.content.max, len: r.content.len, points: d.y.length };
  }, { group: ACCEL.group, trace: ACCEL.trace });
  const near = (a, b) => Math.abs(a - b) <= 1e-4 * Math.max(1, Math.abs(b));
  check('reduced whole-log AccelX keeps min and max of all samples', extremes.len > extremes.points &&
    near(extremes.lo, extremes.min) && near(extremes.hi, extremes.max), extremes);

  // Laps bar: the laps of the log, the fastest starred; a click zooms all charts to the lap and
  // draws it bold on the map; double-click then shows the whole lap.
  const laps = await until(page, () => {
    const btns = [...document.querySelectorAll('.laps-bar:not([hidden]) .lap-btn')];
    return btns.length ? btns.map((b) => ({ lap: Number(b.dataset.lap), best: !!b.querySelector('.lap-best') })) : null;
  }, null, 20000);
  const truth = await page.evaluate((ds) => window.morvane.bridge.request('logfiles', 'log_laps', { datestring: ds, lognum: 1 }), DAY);
  check('laps bar shows the laps of the log, one starred', laps && laps.length === truth.content.laps.length &&
    laps.filter((l) => l.best).length === 1, { laps, truth: truth.content });
  if (laps) {
    const lap = truth.content.laps[1] || truth.content.laps[0];
    await page.click(`.lap-btn[data-lap="${lap.lap}"]`);
    await settled(page);
    const lw = await page.evaluate(() => ({ w: window.morvane.logdata.view.window, mapLap: window.morvane.logdata.map.lap }));
    check('a lap click zooms the charts to the lap and marks it on the map', lw.w && Math.abs(lw.w[0] - lap.t_start) < 1e-3 &&
      Math.abs(lw.w[1] - lap.t_end) < 1e-3 && lw.mapLap && lw.mapLap[0] === lap.t_start, { lw, lap });
    await shot(page, 'ld_01b_lap');
  }

  // Zoom box with the mouse on the first chart: one request per trace, budget within the width.
  const box = await page.evaluate(() => {
    const r = [...window.morvane.logdata.stack.panels.values()][0].u.over.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height };
  });
  const before = await page.evaluate(() => ({ n: window.morvane.logdata.source.requests, w: window.morvane.logdata.view.shown() }));
  await page.mouse.move(box.x + box.w * 0.3, box.y + box.h / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.w * 0.45, box.y + box.h / 2, { steps: 5 });
  await page.mouse.move(box.x + box.w * 0.6, box.y + box.h / 2, { steps: 5 });
  await page.mouse.up();
  facts = await settled(page);
  const afterBox = await page.evaluate(() => ({ n: window.morvane.logdata.source.requests, w: window.morvane.logdata.view.window, sent: window.morvane.logdata.source.sent }));
  const span0 = before.w[1] - before.w[0];
  check('zoom box narrows the window to the dragged part', afterBox.w && Math.abs((afterBox.w[1] - afterBox.w[0]) / span0 - 0.3) < 0.05, { before, afterBox });
  check('zoom box: one request per trace', afterBox.n - before.n === 2, afterBox.n - before.n);
  check('zoomed: no chart holds more points than its width', facts.every((f) => f.points > 10 && f.points <= f.width), facts);

  // Wheel zooms in a burst: rescaled at once, asked for once when the wheel rests.
  // The five wheel events are dispatched in one task, so a loaded machine cannot spread them
  // past the quiet time and turn one burst into several.
  await page.mouse.move(box.x + box.w * 0.5, box.y + box.h / 2);
  await page.evaluate(({ x, y }) => {
    const target = document.elementFromPoint(x, y);
    for (let i = 0; i < 5; i++) {
      target.dispatchEvent(new WheelEvent('wheel', { deltaY: -120, clientX: x, clientY: y, bubbles: true, cancelable: true }));
    }
  }, { x: box.x + box.w * 0.5, y: box.y + box.h / 2 });
  facts = await settled(page);
  const afterWheel = await page.evaluate(() => ({ n: window.morvane.logdata.source.requests, w: window.morvane.logdata.view.window, sent: window.morvane.logdata.source.sent }));
  check('wheel zooms in about the pointer', afterWheel.w && (afterWheel.w[1] - afterWheel.w[0]) < (afterBox.w[1] - afterBox.w[0]) * 0.6, afterWheel.w);
  check('a burst of wheel zooms asks at most twice per trace', afterWheel.n - afterBox.n >= 2 && afterWheel.n - afterBox.n <= 4, afterWheel.n - afterBox.n);
  check('every request asks for at most the chart width', afterWheel.sent.length > 0 && afterWheel.sent.every((n) => n <= facts[0].width), { sent: afterWheel.sent, width: facts[0].width });
  check('wheel-zoomed: no chart holds more points than its width', facts.every((f) => f.points > 0 && f.points <= f.width), facts);
  await shot(page, 'ld_02_zoomed');

  // A box dragged right to left over half the chart zooms out to twice the window.
  await page.mouse.move(box.x + box.w * 0.75, box.y + box.h / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.w * 0.5, box.y + box.h / 2, { steps: 5 });
  await page.mouse.move(box.x + box.w * 0.25, box.y + box.h / 2, { steps: 5 });
  await page.mouse.up();
  await settled(page);
  const out = await page.evaluate(() => window.morvane.logdata.view.window);
  const ratio = out && (out[1] - out[0]) / (afterWheel.w[1] - afterWheel.w[0]);
  check('right-to-left box zooms out', ratio && Math.abs(ratio - 2) < 0.1, { out, before: afterWheel.w });

  // Hover: the legends show values and the map marker follows the cursor.
  await page.mouse.move(box.x + box.w * 0.4, box.y + box.h / 2);
  await page.mouse.move(box.x + box.w * 0.42, box.y + box.h / 2);
  const hover = await until(page, () => {
    const ld = window.morvane.logdata;
    const t = ld.view.cursor;
    const m = ld.map.markerPoint();
    const p = ld.map.pointAt(t);
    const legend = [...document.querySelectorAll('.chart .u-legend .u-series:nth-child(2) .u-value')].map((e) => e.textContent);
    return t !== null && m && p && legend.every((v) => v && v !== '—') ? { t, m, p, legend } : null;
  });
  check('hover sets the cursor, legends show values, marker on the map', !!hover, hover);
  const hover2 = await page.evaluate(() => window.morvane.logdata.view.cursor);
  await page.mouse.move(box.x + box.w * 0.7, box.y + box.h / 2);
  const moved = await until(page, (t0) => {
    const ld = window.morvane.logdata;
    const m = ld.map.markerPoint();
    const p = ld.map.pointAt(ld.view.cursor);
    return ld.view.cursor > t0 && m && p && Math.hypot(m.x - p.x, m.y - p.y) < 12 ? { t: ld.view.cursor, m, p } : null;
  }, hover2);
  check('moving the pointer moves the map marker along the track', !!moved, moved);
  await shot(page, 'ld_03_hover');

  // Click on the track: the cursor goes to the clicked point, the charts draw it there.
  await page.evaluate(() => window.morvane.logdata.view.setWindow(null));
  await settled(page);
  const target = await page.evaluate(() => {
    const ld = window.morvane.logdata;
    const [t0, t1] = ld.view.extent;
    const t = t0 + (t1 - t0) * 0.37;
    return { t, at: ld.map.pointAt(t) };
  });
  await page.mouse.click(target.at.x, target.at.y);
  // The charts place their cursor on the view's next frame after the map set it.
  await until(page, () => {
    const ld = window.morvane.logdata;
    const u = [...ld.stack.panels.values()][0].u;
    return ld.view.cursor !== null && Math.abs(u.cursor.left - u.valToPos(ld.view.cursor, 'x')) < 2;
  });
  const clicked = await until(page, (at) => {
    const ld = window.morvane.logdata;
    const t = ld.view.cursor;
    if (t === null || ld.view.cursorSource !== 'map') return null;
    const p = ld.map.pointAt(t);
    const u = [...ld.stack.panels.values()][0].u;
    return { t, dist: Math.hypot(p.x - at.x, p.y - at.y), left: u.cursor.left, want: u.valToPos(t, 'x') };
  }, target.at);
  check('click on the track sets the cursor to a point under the click', clicked && clicked.dist < 25, clicked);
  check('the charts draw the cursor at that time', clicked && Math.abs(clicked.left - clicked.want) < 2, clicked);
  await shot(page, 'ld_04_track_click');

  // Arrow keys on a focused chart step the cursor along its points.
  await page.focus('.chart[data-chart] .chart-plot');
  await page.keyboard.press('ArrowRight');
  const stepped = await until(page, (t0) => {
    const ld = window.morvane.logdata;
    const xs = [...ld.stack.panels.values()][0].u.data[0];
    const t = ld.view.cursor;
    const i = xs.indexOf(t);
    return t > t0 && i > 0 && xs[i - 1] <= t0 ? { t, t0 } : null;
  }, clicked && clicked.t);
  check('ArrowRight moves the cursor to the next point', !!stepped, stepped);

  // Reload: the same log, charts and window come back from the address.
  await page.evaluate(() => {
    const v = window.morvane.logdata.view;
    const [t0, t1] = v.extent;
    v.setWindow([t0 + (t1 - t0) * 0.2, t0 + (t1 - t0) * 0.5]);
  });
  await settled(page);
  const kept = await page.evaluate(() => ({ url: location.href, w: window.morvane.logdata.view.window }));
  await page.reload();
  await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 });
  await until(page, () => window.morvane.logdata && window.morvane.logdata.stack.panels.size === 2, null, 30000);
  const back = await settled(page);
  const w2 = await page.evaluate(() => window.morvane.logdata.view.window);
  check('reload restores both charts', back.length === 2 && back[0].traces[0] === `${SPEED.group}/${SPEED.trace}` &&
    back[1].traces[0] === `${ACCEL.group}/${ACCEL.trace}`, back);
  check('reload restores the window', w2 && Math.abs(w2[0] - kept.w[0]) < 1e-3 && Math.abs(w2[1] - kept.w[1]) < 1e-3, { kept, w2 });
  check('restored charts stay within their width', back.every((f) => f.points > 0 && f.points <= f.width), back);
  const titles = await page.$$eval('.chart .chart-title', (els) => els.map((e) => e.textContent));
  check('restored charts show their display units', titles.length === 2 && titles[0].includes('km/h') && titles[1].includes('g'), titles);
  await shot(page, 'ld_05_reloaded');

  // A log that was only converted holds the logger's units (speed in km/h, acceleration in g):
  // the same charts show its values as stored instead of scaling them as if they were SI.
  const other = new URL(page.url());
  other.searchParams.set('log', `${DAY}.2`);
  await page.goto(other.toString());
  await settled(page);
  const asLogged = await page.evaluate(() => ({
    asLogged: window.morvane.logdata.view.asLogged,
    units: [...window.morvane.logdata.stack.panels.values()].map((p) => p.units[0]),
  }));
  check('a converted-only log shows speed in km/h and acceleration in g as stored', asLogged.asLogged &&
    asLogged.units.length === 2 && asLogged.units[0].unit === 'km/h' && asLogged.units[0].scale === 1 &&
    asLogged.units[1].unit === 'g' && asLogged.units[1].scale === 1, asLogged);
  await page.goBack();
  await settled(page);

  // Gaps: a jump of more than 3x the typical spacing breaks the line (pixel ranges, sorted, with
  // the gaps uPlot found from missing values kept).
  const gaps = await page.evaluate(async () => {
    const { timeGaps, medianStep } = await import('/static/js/widgets/chart_stack.js');
    const run = (xs, ys, nullGaps = []) => {
      const u = { data: [xs, ys], valToPos: (v) => v * 10 };
      return timeGaps(u, 1, 0, xs.length - 1, nullGaps, 3 * medianStep(xs));
    };
    return {
      even: run([0, 1, 2, 3, 4, 5], [1, 2, 3, 4, 5, 6]),
      jump: run([0, 1, 2, 3, 10, 11, 12], [1, 1, 1, 1, 1, 1, 1]),
      jumpOverMissing: run([0, 1, 2, 3, 4, 10, 11, 12], [1, 1, 1, 1, null, 1, 1, 1], [[0, 5]]),
    };
  });
  check('gaps: even spacing none, a jump one, merged with missing values', JSON.stringify(gaps) ===
    JSON.stringify({ even: [], jump: [[31, 99]], jumpOverMissing: [[0, 5], [31, 99]] }), gaps);

  await page.evaluate(() => window.morvane.prefs.set('theme', 'dark'));
  await shot(page, 'ld_06_dark');
  await page.evaluate(() => window.morvane.prefs.set('theme', 'light'));
});
