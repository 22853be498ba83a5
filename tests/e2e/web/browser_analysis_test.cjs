// The analysis features of the Logdata view in Chromium against the real program on a processed
// generated log with laps:
// - the track coloured by GPS speed: the legend names the speed range of the visible window (the
//   service's own statistics of that window), the slowest and fastest points of the window are
//   drawn in the scale's two end colours, parts outside the window are not coloured, and a zoom
//   changes the range; a 36 000-point track is coloured and redrawn on a map zoom in the page
//   (the times are printed, not asserted);
// - cursors A/B: click pins A, Shift+click B, keys A/B pin at the cursor, Esc clears; Δt, the
//   values at A and B and min/max/avg between them equal the service's statistics of that window
//   and the samples themselves; "Show as table" lists the points of the visible window;
// - the XY plot (AccelY against AccelX, the g-g diagram): reduced by the program to at most one
//   point per grid cell, all samples of the window counted, the cursor marked at the traces'
//   values at the cursor time, and the window followed.
// Screenshots of each step go to the output folder, in the light and the dark theme.
// Usage: node browser_analysis_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser analysis');
const { check, openPage, shot, until, sleep, BASE, WORKDIR } = B;

const DAY = '2024-06-04';
const SPEED = 'GPS_Speed/Velocity';
const ACCEL = 'Accelerometer/AccelX';
// Drawn colours may sit this far (a fraction of the scale) from the value's own colour: the map
// joins track points closer than a pixel and colours them by their mean.
const SCALE_TOL = 0.06;

function makeLog() {
  const root = path.join(WORKDIR, 'logfiles');
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', root, '--date', DAY, '--logs', '1', '--minutes', '4', '--rate-imu', '100', '--seed', '7',
    '--laps', '3', '--lap-variation', '0.1'], { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['convert', root, DAY, '1'], { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['process', root, DAY, '1'], { stdio: 'ignore' });
}

const near = (a, b, tol = 1e-9) => Math.abs(a - b) <= tol * Math.max(1, Math.abs(b));
const closeRgb = (c, want, tol = 16) => !!c && c[3] > 200 && want.every((v, i) => Math.abs(c[i] - v) <= tol);

// Waits until the charts hold the data of the current window.
async function settled(page) {
  await sleep(250);
  return until(page, () => {
    const ps = [...window.morvane.logdata.stack.panels.values()];
    return ps.length && ps.every((p) => !p.loading && p.pointCount() > 0);
  });
}

// The chart plot area of chart k (0-based), in page pixels.
const overBox = (page, k) => page.evaluate((i) => {
  const r = [...window.morvane.logdata.stack.panels.values()][i].u.over.getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height };
}, k);

B.run(async (context) => {
  makeLog();
  const page = await openPage(context);
  await page.goto(`${BASE}/?log=${DAY}.1&chart=${SPEED}&chart=${ACCEL}#view_logdata`);
  await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 });
  await until(page, () => window.morvane.logdata && window.morvane.logdata.stack.panels.size === 2 && window.morvane.logdata.map.pts, null, 60000);
  await settled(page);

  // --- track coloured by speed ---------------------------------------------------------------
  await page.selectOption('.tc-select', SPEED);
  const laps = await until(page, () => {
    const b = [...document.querySelectorAll('.laps-bar:not([hidden]) .lap-btn')];
    return b.length ? b.map((x) => Number(x.dataset.lap)) : null;
  }, null, 20000);
  check('the log has laps', laps && laps.length >= 2, laps);
  await page.click(`.lap-btn[data-lap="${laps[1]}"]`);
  await settled(page);

  // Legend against the service's statistics of the window; end colours at the extreme points.
  const colourFacts = () => page.evaluate(async () => {
    const ld = window.morvane.logdata;
    const c = ld.colour;
    const w = ld.view.shown();
    const s = await ld.analysis.windowStats({ group: 'GPS_Speed', trace: 'Velocity' }, w[0], w[1]);
    const f = new Intl.NumberFormat(undefined, { minimumFractionDigits: 1, maximumFractionDigits: 1, signDisplay: 'negative' });
    const [i0, i1] = c.windowRange();
    let lo = i0;
    let hi = i0;
    for (let i = i0; i < i1; i++) {
      if (c.v[i] < c.v[lo]) lo = i;
      if (c.v[i] > c.v[hi]) hi = i;
    }
    // A point of the track well outside the window (not on another lap of the window either).
    const t = ld.map.t;
    const outside = [...t.keys()].find((i) => (t[i] < w[0] || t[i] > w[1]) && c.colourAtSegment(i)[3] === 0);
    const outsideCount = [...t.keys()].filter((i) => t[i] < w[0] || t[i] > w[1]).length;
    // Where on the scale a drawn colour lies (the nearest of 256 steps).
    const { scaleRgb } = await import('/static/js/state/colour_scale.js');
    const onScale = (px) => {
      if (!px || px[3] < 200) return null;
      let best = 0;
      let bestD = Infinity;
      for (let k = 0; k <= 255; k++) {
        const s = scaleRgb(k / 255);
        const dd = (s[0] - px[0]) ** 2 + (s[1] - px[1]) ** 2 + (s[2] - px[2]) ** 2;
        if (dd < bestD) { bestD = dd; best = k / 255; }
      }
      return bestD < 30 * 30 ? best : null;
    };
    return {
      w, legend: [document.querySelector('.tc-min').textContent, document.querySelector('.tc-max').textContent],
      want: [f.format(s.min * 3.6), f.format(s.max * 3.6)], unit: document.querySelector('.tc-name').textContent,
      low: onScale(c.colourAtSegment(lo)), high: onScale(c.colourAtSegment(hi)), range: c.range,
      outside: outside !== undefined, outsideCount, drawMs: c.drawMs,
    };
  });
  const lapColour = await until(page, () => window.morvane.logdata.colour.range && !document.querySelector('.tc-legend').hidden)
    .then(colourFacts);
  check('legend names the channel and its display unit', lapColour.unit === 'Velocity km/h', lapColour.unit);
  check('legend min and max are the speed range of the window (service statistics)',
    JSON.stringify(lapColour.legend) === JSON.stringify(lapColour.want), lapColour);
  check('the slowest and fastest points of the window are drawn in the scale\'s end colours',
    lapColour.low !== null && lapColour.low <= SCALE_TOL && lapColour.high !== null && lapColour.high >= 1 - SCALE_TOL, lapColour);
  await shot(page, 'an_01_track_colour_lap');

  // Zoom into the first third of the lap: the range follows the window.
  await page.evaluate(() => {
    const v = window.morvane.logdata.view;
    const [a, b] = v.window;
    v.setWindow([a, a + (b - a) / 3]);
  });
  await settled(page);
  const zoomed = await until(page, (prev) => {
    const w = window.morvane.logdata.view.shown();
    return w[1] < prev[1] && document.querySelector('.tc-max').textContent;
  }, lapColour.w).then(colourFacts);
  check('zoomed: legend follows the window (service statistics of the new window)',
    JSON.stringify(zoomed.legend) === JSON.stringify(zoomed.want) && JSON.stringify(zoomed.want) !== JSON.stringify(lapColour.want), zoomed);
  check('zoomed: end colours at the window\'s slowest and fastest points',
    zoomed.low !== null && zoomed.low <= SCALE_TOL && zoomed.high !== null && zoomed.high >= 1 - SCALE_TOL, zoomed);
  // The other laps drive the same road; outside this part of a lap some track is left uncoloured.
  check('zoomed: track outside the window is not coloured', zoomed.outsideCount > 0 && zoomed.outside, zoomed);
  await shot(page, 'an_02_track_colour_zoomed');

  // --- cursors A/B ---------------------------------------------------------------------------
  await page.evaluate(() => window.morvane.logdata.view.setWindow(null));
  await page.evaluate(() => window.morvane.logdata.view.setLap(null));
  await settled(page);
  const box = await overBox(page, 0);
  await page.mouse.click(box.x + box.w * 0.3, box.y + box.h / 2);
  await page.keyboard.down('Shift');
  await page.mouse.click(box.x + box.w * 0.6, box.y + box.h / 2);
  await page.keyboard.up('Shift');
  const ab = await until(page, () => {
    const ld = window.morvane.logdata;
    const r = ld.pair.rows;
    return ld.view.pinA !== null && ld.view.pinB !== null && r.length === 2 && r.every((x) => x.b !== null && x.avg !== null)
      ? { a: ld.view.pinA, b: ld.view.pinB, window: ld.view.window } : null;
  });
  check('click pins A, Shift+click pins B, the window stays', ab && ab.b > ab.a && ab.window === null, ab);
  const abTruth = await page.evaluate(async () => {
    const ld = window.morvane.logdata;
    const { pinA, pinB } = ld.view;
    const out = [];
    for (const row of [...document.querySelectorAll('.ab-table tbody tr')]) {
      const [group, trace] = row.dataset.trace.split('/');
      const d = ld.stack.traceData().find((x) => x.group === group && x.trace === trace);
      const f = new Intl.NumberFormat(undefined, { minimumFractionDigits: d.unit.digits, maximumFractionDigits: d.unit.digits, signDisplay: 'negative' });
      const s = (await window.morvane.bridge.request('logdata', 'rqst_stats', { group, trace, t_start: pinA, t_end: pinB })).content;
      // The samples themselves, for a count independent of the service's statistics.
      const time = (await window.morvane.bridge.request('logdata', 'rqst_data', { group, trace: 'Time' })).content.data.values;
      const vals = (await window.morvane.bridge.request('logdata', 'rqst_data', { group, trace })).content.data.values;
      let n = 0; let sum = 0; let lo = Infinity; let hi = -Infinity;
      for (let i = 0; i < time.length; i++) {
        if (time[i] < pinA || time[i] > pinB || !Number.isFinite(vals[i])) continue;
        n++; sum += vals[i]; lo = Math.min(lo, vals[i]); hi = Math.max(hi, vals[i]);
      }
      const at = (await window.morvane.bridge.request('logdata', 'rqst_values', { group, trace, values_x: [pinA, pinB] })).content.data.values_y;
      const cells = [...row.querySelectorAll('td')].map((td) => td.textContent);
      out.push({
        trace, cells,
        want: [f.format(at[0] * d.unit.scale), f.format(at[1] * d.unit.scale), null,
          f.format(s.min * d.unit.scale), f.format(s.max * d.unit.scale), f.format(s.avg * d.unit.scale)],
        samples: { n, min: lo, max: hi, avg: sum / n }, service: { n: s.len_valid, min: s.min, max: s.max, avg: s.avg },
      });
    }
    const f3 = new Intl.NumberFormat(undefined, { minimumFractionDigits: 3, maximumFractionDigits: 3, signDisplay: 'exceptZero' });
    return { rows: out, dt: document.querySelector('.ab-dt').textContent, wantDt: `Δt ${f3.format(pinB - pinA)} s`, marks: document.querySelectorAll('.ab-mark').length };
  });
  check('A/B: one row per charted trace', abTruth.rows.length === 2, abTruth.rows.map((r) => r.trace));
  for (const r of abTruth.rows) {
    check(`A/B ${r.trace}: values at A and B, min, max and avg as the service computes them`,
      [0, 1, 3, 4, 5].every((k) => r.cells[k] === r.want[k]), r);
    check(`A/B ${r.trace}: the service's statistics are those of the samples between A and B`,
      r.samples.n > 10 && r.samples.n === r.service.n && near(r.samples.min, r.service.min) && near(r.samples.max, r.service.max) &&
      near(r.samples.avg, r.service.avg), r);
  }
  check('A/B: Δt shown with its sign', abTruth.dt.includes(abTruth.wantDt), abTruth);
  check('A/B: both cursors drawn on every chart', abTruth.marks === 4, abTruth.marks);
  await shot(page, 'an_03_cursors_ab');

  // Keyboard: arrows move the cursor on a focused chart, "a" pins A there; Esc clears both.
  await page.focus('.chart[data-chart] .chart-plot');
  await page.keyboard.press('ArrowRight');
  await until(page, () => window.morvane.logdata.view.cursor !== null);
  await page.keyboard.press('a');
  const keyed = await until(page, () => {
    const v = window.morvane.logdata.view;
    return v.pinA === v.cursor ? { a: v.pinA, b: v.pinB } : null;
  });
  check('key A pins cursor A at the cursor (B kept)', keyed && keyed.b === ab.b, keyed);
  await page.keyboard.press('Escape');
  const cleared = await until(page, () => {
    const v = window.morvane.logdata.view;
    return v.pinA === null && v.pinB === null && document.querySelector('.ab-box').hidden && !document.querySelector('.ab-mark');
  });
  check('Esc clears both cursors', cleared);

  // "Show as table": the charted points of the visible window, with units.
  const win = await page.evaluate(() => {
    const v = window.morvane.logdata.view;
    const [t0, t1] = v.extent;
    v.setWindow([t0 + (t1 - t0) * 0.4, t0 + (t1 - t0) * 0.45]);
    return v.window;
  });
  await settled(page);
  await page.click('.stats-table-btn');
  await page.waitForSelector('dialog[open] .wt-table', { timeout: 5000 });
  const table = await page.evaluate((w) => {
    const ld = window.morvane.logdata;
    const times = new Set();
    for (const d of ld.stack.traceData()) for (const t of d.x) if (t >= w[0] && t <= w[1]) times.add(t);
    const rows = [...document.querySelectorAll('dialog[open] .wt-table tbody tr')];
    const head = [...document.querySelectorAll('dialog[open] .wt-table thead th')].map((e) => e.textContent);
    const speed = ld.stack.traceData()[0];
    const f = new Intl.NumberFormat(undefined, { minimumFractionDigits: 1, maximumFractionDigits: 1, signDisplay: 'negative', useGrouping: false });
    const i = speed.x.findIndex((t) => t >= w[0]);
    const row = rows.find((r) => r.firstElementChild.textContent === new Intl.NumberFormat(undefined, { minimumFractionDigits: 3, maximumFractionDigits: 3, signDisplay: 'negative', useGrouping: false }).format(speed.x[i]));
    return { rows: rows.length, want: times.size, head, cell: row && row.children[1].textContent, wantCell: f.format(speed.y[i]) };
  }, win);
  check('table: one row per time the charts hold in the window', table.rows === table.want && table.rows > 10, table);
  check('table: columns name the traces with their units', JSON.stringify(table.head) === JSON.stringify(['Time s', 'Velocity km/h', 'AccelX g']), table.head);
  check('table: cells hold the charted values', table.cell && table.cell === table.wantCell, table);
  await shot(page, 'an_04_window_table');
  await page.keyboard.press('Escape');
  await page.waitForSelector('dialog[open]', { state: 'detached', timeout: 5000 });

  // --- XY plot -------------------------------------------------------------------------------
  await page.evaluate(() => document.querySelector('.xy-panel').scrollIntoView());
  const xyFacts = () => page.evaluate(async () => {
    const ld = window.morvane.logdata;
    const d = ld.xy.data;
    const w = ld.view.window;
    const s = await ld.analysis.windowStats({ group: 'Accelerometer', trace: 'AccelX' }, w ? w[0] : -1e12, w ? w[1] : 1e12);
    return { points: d.x.length, cells: d.cols * d.rows, len: d.len, samples: s.len_valid, x: ld.xy.x, y: ld.xy.y, requests: ld.analysis.xyRequests };
  });
  const xy0 = await until(page, () => window.morvane.logdata.xy.data && window.morvane.logdata.xy.data.len > 0).then(xyFacts);
  check('XY plot defaults to AccelY against AccelX', xy0.x.trace === 'AccelY' && xy0.y.trace === 'AccelX', xy0);
  check('XY: every sample of the window counted, at most one point per cell', xy0.len === xy0.samples && xy0.points <= xy0.cells && xy0.points < xy0.len, xy0);
  // The cursor: marked at the traces' values at the cursor time.
  const t = await page.evaluate((w) => { const m = (w[0] + w[1]) / 2; window.morvane.logdata.view.setCursor(m, 'test'); return m; }, win);
  const mark = await until(page, (tc) => {
    const ld = window.morvane.logdata;
    const c = ld.xy.cursorXY;
    if (!c || ld.view.cursor !== tc || ld.xy.cursorT !== tc) return null;
    const [px, py] = ld.xy.toPixel(c[0], c[1]);
    const dpr = window.devicePixelRatio || 1;
    const pixel = [...ld.xy.canvas.getContext('2d').getImageData(Math.round(px * dpr), Math.round(py * dpr), 1, 1).data];
    return { c, pixel };
  }, t);
  const truthAt = await page.evaluate(async (tc) => {
    const r = await window.morvane.bridge.request('logdata', 'rqst_values', { group: 'Accelerometer', trace: ['AccelY', 'AccelX'], values_x: [tc] });
    return r.content.data.values_y.map((v) => v[0] / 9.80665);
  }, t);
  check('XY: the cursor is marked at the traces\' values at the cursor time', mark && near(mark.c[0], truthAt[0], 1e-6) &&
    near(mark.c[1], truthAt[1], 1e-6) && closeRgb(mark.pixel, [213, 94, 0], 40), { mark, truthAt });
  await shot(page, 'an_05_xy_plot');
  // The window changes: the plot follows it with one request.
  await page.evaluate(() => window.morvane.logdata.view.setWindow(null));
  await settled(page);
  const xy1 = await until(page, (n) => {
    const ld = window.morvane.logdata;
    return ld.xy.data && ld.xy.data.len > n ? true : null;
  }, xy0.len).then(xyFacts);
  check('XY: the whole log after a zoom out, still within the grid', xy1.len === xy1.samples && xy1.len > xy0.len && xy1.points <= xy1.cells, xy1);
  check('XY: one request per window change', xy1.requests === xy0.requests + 1, { before: xy0.requests, after: xy1.requests });

  // Dark theme: the same views readable.
  await page.evaluate(() => window.morvane.prefs.set('theme', 'dark'));
  await page.evaluate(() => {
    const ld = window.morvane.logdata;
    const v = ld.view;
    const [t0, t1] = v.extent;
    v.setPins(t0 + (t1 - t0) * 0.3, t0 + (t1 - t0) * 0.55);
  });
  await until(page, () => window.morvane.logdata.pair.rows.length === 2 && window.morvane.logdata.colour.range);
  await sleep(400);
  await shot(page, 'an_06_dark');
  await page.evaluate(() => document.querySelector('.xy-panel').scrollIntoView());
  await shot(page, 'an_07_dark_xy');
  await page.evaluate(() => window.morvane.prefs.set('theme', 'light'));
  await until(page, () => document.documentElement.dataset.theme === 'light');
  await settled(page);
  await until(page, () => window.morvane.logdata.colour.range && window.morvane.logdata.xy.data);

  // --- figure: a 36 000-point track coloured by speed, and redrawn on a map zoom ---------------
  const fig = await page.evaluate(() => {
    const ld = window.morvane.logdata;
    const n = 36000;
    const [e0, e1] = ld.view.extent; // the whole track lies in the visible window
    const times = new Float64Array(n);
    const lat = new Float64Array(n);
    const lon = new Float64Array(n);
    const v = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      const a = (2 * Math.PI * i) / 1200; // 30 laps of a 1200-point circuit
      times[i] = e0 + ((e1 - e0) * i) / (n - 1);
      lat[i] = 48.1 + 0.004 * Math.sin(a) + 0.001 * Math.sin(3 * a);
      lon[i] = 11.5 + 0.006 * Math.cos(a);
      v[i] = 80 + 60 * Math.sin(2 * a) + (i % 7);
    }
    ld.map.setTrack(times, lat, lon);
    const m = ld.map.map;
    const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
    const stat = () => ({ ms: ld.colour.drawMs, ...ld.colour.phases, segments: ld.colour.segmentCount });
    // Colouring, five times (the machine running the tests is shared: the median is the figure).
    const colours = [];
    const t0 = performance.now();
    for (let k = 0; k < 5; k++) {
      ld.colour.setValues(k % 2 ? v : v.map((x) => x + 1));
      colours.push(stat());
    }
    const withBaseMs = (performance.now() - t0) / 5;
    // Zoom in and out about a point of the track, five times each: every zoom projects and draws
    // the track anew.
    const zooms = [];
    const z0 = m.getZoom();
    const about = ld.map.pts[0];
    for (let k = 0; k < 10; k++) {
      m.setZoomAround(about, k % 2 ? z0 : z0 + 1, { animate: false });
      zooms.push(stat());
    }
    return {
      colour: colours, colourMedian: median(colours.map((c) => c.ms)), withBaseMs,
      zooms, zoomMedian: median(zooms.map((z) => z.ms)), range: ld.colour.range,
    };
  });
  const fmt = (z) => `${z.ms.toFixed(1)} ms (projection and merging ${z.merge.toFixed(1)} ms, strokes ${z.strokes.toFixed(1)} ms, ${z.segments} segments at zoom ${z.zoom})`;
  console.log(`figure: colouring a 36 000-point track by speed, median of 5: ${fig.colourMedian.toFixed(1)} ms; last: ${fmt(fig.colour[4])}; ` +
    `with the map's faded base line redrawn too: ${fig.withBaseMs.toFixed(1)} ms on average`);
  console.log(`figure: redraw on a map zoom, median of 10: ${fig.zoomMedian.toFixed(1)} ms; zoomed in: ${fmt(fig.zooms[0])}; back: ${fmt(fig.zooms[1])}`);
  check('figure: the 36 000-point track was coloured over its range', fig.range && fig.range[0] < 25 && fig.range[1] > 140, fig);
  await sleep(500); // a zoom animation of the map may still run
  await shot(page, 'an_08_figure_track');
});
