// Cursors A/B and "Show as table" in the Logdata view, in Chromium against the real program on a
// processed generated log: click pins A, Shift+click B, keys A/B pin at the cursor, Esc clears;
// Δt, the values at A and B and min/max/avg between them equal the service's statistics of that
// window and the samples themselves; the table lists the visible window at the times of the
// first chart's points with every trace's value there. Screenshots in the light and the dark theme.
// Usage: node browser_cursors_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const B = require('./browser_harness.cjs')('browser cursors');
const { check, shot, until } = B;
const { settled, openLog, theme, near } = require('./browser_analysis_common.cjs')(B);

// The chart plot area of chart k (0-based), in page pixels.
const overBox = (page, k) => page.evaluate((i) => {
  const r = [...window.morvane.logdata.stack.panels.values()][i].u.over.getBoundingClientRect();
  return { x: r.left, y: r.top, w: r.width, h: r.height };
}, k);

B.run(async (context) => {
  const page = await openLog(context);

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
  await shot(page, 'ab_01_cursors');

  // A double-click (whole log) after a zoom leaves the pins where they were.
  await page.evaluate(() => {
    const v = window.morvane.logdata.view;
    const [t0, t1] = v.extent;
    v.setWindow([t0 + (t1 - t0) * 0.1, t0 + (t1 - t0) * 0.9]);
  });
  await settled(page);
  await page.mouse.dblclick(box.x + box.w * 0.8, box.y + box.h / 2);
  const afterDbl = await until(page, () => {
    const v = window.morvane.logdata.view;
    return v.window === null ? { a: v.pinA, b: v.pinB } : null;
  });
  check('double-click shows the whole log and keeps the pins', afterDbl && afterDbl.a === ab.a && afterDbl.b === ab.b, { afterDbl, ab });
  await settled(page);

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

  // "Show as table": the visible window, with units.
  const win = await page.evaluate(() => {
    const v = window.morvane.logdata.view;
    const [t0, t1] = v.extent;
    v.setWindow([t0 + (t1 - t0) * 0.4, t0 + (t1 - t0) * 0.45]);
    return v.window;
  });
  await settled(page);
  await page.click('.stats-table-btn');
  await page.waitForSelector('dialog[open] .wt-table', { timeout: 5000 });
  const table = await page.evaluate(async (w) => {
    const ld = window.morvane.logdata;
    const [speed, accel] = ld.stack.traceData();
    const times = Array.from(speed.x).filter((t) => t >= w[0] && t <= w[1]);
    const rows = [...document.querySelectorAll('dialog[open] .wt-table tbody tr')];
    const head = [...document.querySelectorAll('dialog[open] .wt-table thead th')].map((e) => e.textContent);
    const f = (d) => new Intl.NumberFormat(undefined, { minimumFractionDigits: d, maximumFractionDigits: d, signDisplay: 'negative', useGrouping: false });
    // A row in the middle: its speed is the charted point, its AccelX the service's value then.
    const r = rows.length >> 1;
    const t = times[r];
    const i = speed.x.indexOf(t);
    const a = (await window.morvane.bridge.request('logdata', 'rqst_values', { group: accel.group, trace: accel.trace, values_x: [t] })).content.data.values_y;
    return {
      rows: rows.length, want: times.length, head,
      row: [...rows[r].children].map((e) => e.textContent),
      wantRow: [f(3).format(t), f(1).format(speed.y[i]), f(2).format(a[0] * accel.unit.scale)],
      dashes: rows.filter((x) => x.textContent.includes('—')).length,
    };
  }, win);
  check('table: one row per point the first chart holds in the window', table.rows === table.want && table.rows > 10, table);
  check('table: columns name the traces with their units', JSON.stringify(table.head) === JSON.stringify(['Time s', 'Velocity km/h', 'AccelX g']), table.head);
  check('table: every trace has a value in every row, as the service gives it at that time',
    table.dashes === 0 && JSON.stringify(table.row) === JSON.stringify(table.wantRow), table);
  await shot(page, 'ab_03_window_table');
  await page.keyboard.press('Escape');
  await page.waitForSelector('dialog[open]', { state: 'detached', timeout: 5000 });

  // Dark theme: pins, marks and the measurement readable.
  await theme(page, 'dark');
  await page.evaluate(() => {
    const v = window.morvane.logdata.view;
    const [t0, t1] = v.extent;
    v.setPins(t0 + (t1 - t0) * 0.42, t0 + (t1 - t0) * 0.44);
  });
  check('dark theme: the measurement of every trace', !!await until(page, () => window.morvane.logdata.pair.rows.length === 2 &&
    window.morvane.logdata.pair.rows.every((r) => r.avg !== null)));
  await shot(page, 'ab_04_dark');
});
