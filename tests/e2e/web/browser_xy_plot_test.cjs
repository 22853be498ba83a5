// The XY plot of the Logdata view (AccelY against AccelX, the g-g diagram), in Chromium against the
// real program on a processed generated log: reduced by the program to at most one point per grid
// cell with every sample of the window counted, the cursor marked at the traces' values at the
// cursor time, and the visible window followed with one request per change. Screenshots in the
// light and the dark theme.
// Usage: node browser_xy_plot_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const B = require('./browser_harness.cjs')('browser xy plot');
const { check, shot, until } = B;
const { settled, openLog, theme, near } = require('./browser_analysis_common.cjs')(B);

const closeRgb = (c, want, tol) => !!c && c[3] > 200 && want.every((v, i) => Math.abs(c[i] - v) <= tol);

B.run(async (context) => {
  const page = await openLog(context);
  const win = await page.evaluate(() => {
    const v = window.morvane.logdata.view;
    const [t0, t1] = v.extent;
    v.setWindow([t0 + (t1 - t0) * 0.4, t0 + (t1 - t0) * 0.45]);
    return v.window;
  });
  await settled(page);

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
  await shot(page, 'xy_01_plot');
  // The window changes: the plot follows it with one request.
  await page.evaluate(() => window.morvane.logdata.view.setWindow(null));
  await settled(page);
  const xy1 = await until(page, (n) => {
    const ld = window.morvane.logdata;
    return ld.xy.data && ld.xy.data.len > n ? true : null;
  }, xy0.len).then(xyFacts);
  check('XY: the whole log after a zoom out, still within the grid', xy1.len === xy1.samples && xy1.len > xy0.len && xy1.points <= xy1.cells, xy1);
  check('XY: one request per window change', xy1.requests === xy0.requests + 1, { before: xy0.requests, after: xy1.requests });


  await theme(page, 'dark');
  check('dark theme: the plot drawn again', !!await until(page, () => window.morvane.logdata.xy.data));
  await page.evaluate(() => document.querySelector('.xy-panel').scrollIntoView());
  await shot(page, 'xy_02_dark');
});
