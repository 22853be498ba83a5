// The Logfiles tree with 200 date folders of 20 logs each: the first render after the list
// arrives (performance.now() in the page, from the answer to the drawn view with its layout) is
// printed as a figure against its 300 ms target (median of three page loads; not a check, since a
// timing on a shared machine says nothing about correctness), the DOM holds only the rows in view, and
// scrolling through all 4200 rows (filter "LOG" opens every day) adds only the rows that come into
// view while the rows that stay keep their elements.
// Prints the figures. Usage: node browser_tree_perf_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR)
'use strict';
const fs = require('fs');
const path = require('path');
const B = require('./browser_harness.cjs')('browser tree figure');
const { check, openPage, shot, until, WORKDIR } = B;

const DAYS = 200;
const LOGS = 20;
const TARGET_MS = 300;

function makeRoot() {
  const root = path.join(WORKDIR, 'logfiles');
  const start = Date.UTC(2023, 0, 1);
  for (let d = 0; d < DAYS; d++) {
    const ds = new Date(start + d * 86400000).toISOString().slice(0, 10);
    fs.mkdirSync(path.join(root, ds), { recursive: true });
    for (let n = 1; n <= LOGS; n++) fs.writeFileSync(path.join(root, ds, `LOG${String(n).padStart(2, '0')}.qdl`), 'x');
  }
}

B.run(async (context) => {
  makeRoot();
  const page = await openPage(context);
  const loads = [];
  let first = null;
  for (let i = 0; i < 3; i++) {
    if (i) {
      await page.reload();
      await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 });
    }
    first = await until(page, () => window.morvanePerf && window.morvanePerf.listRenderMs !== undefined && { ...window.morvanePerf, tree: undefined }, null, 30000);
    check('list drawn', first && first.rows === DAYS + LOGS, first);
    loads.push(first.listRenderMs);
  }
  const median = [...loads].sort((a, b) => a - b)[1];
  console.log(`figure: first render of ${DAYS} days x ${LOGS} logs after the answer: median ${median.toFixed(1)} ms of three page loads`
    + ` (${loads.map((t) => t.toFixed(1)).join(', ')} ms; target ${TARGET_MS} ms); tree part of the last ${first.treeMs.toFixed(1)} ms;`
    + ` ${first.rows} rows, ${first.domRows} row elements`);
  check('only the rows in view are in the DOM', first.domRows > 5 && first.domRows < 60, first.domRows);
  await shot(page, '21_tree_200_days');

  // Every day open: 4200 rows.
  const t0 = Date.now();
  await page.fill('.filter-input', 'LOG');
  const all = await until(page, (n) => window.morvanePerf.tree.rows.length === n && window.morvanePerf.tree.rowCount(), DAYS * (LOGS + 1));
  console.log(`figure: filter to ${DAYS * (LOGS + 1)} rows drawn within ${Date.now() - t0} ms (includes the test's polling)`);
  check('filtered tree keeps the DOM small', all > 5 && all < 60, all);

  // Scroll: a few rows first (the rows that stay keep their elements), then through everything.
  const small = await page.evaluate(async () => {
    const tree = window.morvanePerf.tree;
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const before = new Set(tree.spacer.children);
    const made = tree.created;
    tree.el.scrollTop += 5 * tree.rowHeight;
    await frame();
    await frame();
    const after = [...tree.spacer.children];
    return { kept: after.filter((e) => before.has(e)).length, total: after.length, created: tree.created - made };
  });
  check('a small scroll keeps the rows still in view', small.kept >= small.total - 6, small);
  check('a small scroll adds only the new rows', small.created <= 6, small);

  const through = await page.evaluate(async () => {
    const tree = window.morvanePerf.tree;
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const made = tree.created;
    const step = tree.el.clientHeight;
    const times = [];
    let maxDom = 0;
    for (let y = 0; y + step < tree.el.scrollHeight; y += step) {
      const t = performance.now();
      tree.el.scrollTop = y + step;
      tree.render();
      times.push(performance.now() - t);
      maxDom = Math.max(maxDom, tree.rowCount());
      await frame();
    }
    times.sort((a, b) => a - b);
    return { pages: times.length, created: tree.created - made, rows: tree.rows.length, perPage: Math.ceil(step / tree.rowHeight),
      median: times[Math.floor(times.length / 2)], max: times[times.length - 1], maxDom };
  });
  console.log(`figure: scrolled ${through.rows} rows in ${through.pages} pages: ${through.created} row elements made, draw per page median ${through.median.toFixed(2)} ms, max ${through.max.toFixed(2)} ms, at most ${through.maxDom} row elements`);
  check('scrolling makes about one element per row passed, not per row drawn', through.created <= through.rows + 2 * through.perPage, through);
  check('scrolling keeps the DOM small', through.maxDom < 60, through);
  await shot(page, '22_tree_filtered_end');
});
