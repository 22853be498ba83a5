// Browser side of the Logdata view figures (see logdata_view_bench.sh): Chromium through
// playwright-core opens the address, waits for the chart, drags ZOOMS zoom boxes and measures
// each from the mouse release to the chart drawn with the new window's answer.
// Usage: node logdata_view_client.cjs URL ZOOMS   (NODE_MODULES: folder holding playwright-core)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require(path.join(process.env.NODE_MODULES, 'playwright-core'));

const [url, zoomsText] = process.argv.slice(2);
const ZOOMS = Number(zoomsText);

async function waitFor(page, fn, arg, ms = 120000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await page.evaluate(fn, arg);
    if (v) return v;
    if (Date.now() > end) throw new Error('timed out');
    await new Promise((r) => setTimeout(r, 20));
  }
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-bench-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium', headless: true, viewport: { width: 1366, height: 820 },
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
  });
  try {
    const page = context.pages()[0] || await context.newPage();
    const t0 = Date.now();
    await page.goto(url);
    const drawn = () => {
      const p = window.morvane && window.morvane.logdata && [...window.morvane.logdata.stack.panels.values()][0];
      return p && !p.loading && p.pointCount() > 0 && p.drawnAt ? p.drawnAt : null;
    };
    await waitFor(page, drawn);
    const openS = (Date.now() - t0) / 1000;
    const times = [];
    for (let i = 0; i < ZOOMS; i++) {
      const box = await page.evaluate(() => {
        const r = [...window.morvane.logdata.stack.panels.values()][0].u.over.getBoundingClientRect();
        return { x: r.left, y: r.top, w: r.width, h: r.height };
      });
      const before = await page.evaluate(drawn);
      await page.mouse.move(box.x + box.w * 0.2, box.y + box.h / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + box.w * 0.5, box.y + box.h / 2, { steps: 3 });
      await page.mouse.move(box.x + box.w * 0.8, box.y + box.h / 2, { steps: 3 });
      await page.evaluate(() => {
        window.__up = null;
        window.addEventListener('mouseup', () => { window.__up = performance.now(); }, { once: true, capture: true });
      });
      await page.mouse.up();
      const at = await waitFor(page, (b) => {
        const p = [...window.morvane.logdata.stack.panels.values()][0];
        return window.__up && !p.loading && p.drawnAt && p.drawnAt !== b ? p.drawnAt - window.__up : null;
      }, before);
      times.push(at / 1000);
    }
    const cdp = await context.newCDPSession(page);
    await cdp.send('HeapProfiler.collectGarbage');
    await cdp.send('Performance.enable');
    const { metrics } = await cdp.send('Performance.getMetrics');
    const m = Object.fromEntries(metrics.map((x) => [x.name, x.value]));
    const sorted = [...times].sort((a, b) => a - b);
    const median = sorted[Math.floor(sorted.length / 2)];
    const pts = await page.evaluate(() => {
      const p = [...window.morvane.logdata.stack.panels.values()][0];
      return { points: p.pointCount(), width: p.u.bbox.width, window: window.morvane.logdata.view.window };
    });
    console.log(`web_logdata_zoom_median seconds=${median.toFixed(4)} max=${sorted[sorted.length - 1].toFixed(4)} zooms=${times.length} points=${pts.points} width=${pts.width}`);
    // Memory of this run's renderer processes (their command lines name the profile): the
    // proportional set size, which shares libraries and fonts fairly with other processes.
    let pss = 0;
    let renderers = 0;
    try {
      const ps = require('child_process').execFileSync('ps', ['-eo', 'pid=,args='], { encoding: 'utf8' });
      for (const line of ps.split('\n')) {
        if (!line.includes('--type=renderer') || !line.includes(profile)) continue;
        const roll = fs.readFileSync(`/proc/${line.trim().split(/\s+/)[0]}/smaps_rollup`, 'utf8');
        pss += Number((/^Pss:\s+(\d+)/m.exec(roll) || [])[1] || 0);
        renderers++;
      }
    } catch { pss = 0; }
    console.log(`web_logdata_heap used_mb=${(m.JSHeapUsedSize / 1048576).toFixed(1)} total_mb=${(m.JSHeapTotalSize / 1048576).toFixed(1)} renderer_pss_mb=${pss ? (pss / 1024).toFixed(1) : 'n/a'} renderers=${renderers}`);
    console.log(`web_logdata_open seconds=${openS.toFixed(3)}`);
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})().catch((e) => { console.error(e); process.exit(1); });
