// Shared pieces of the browser tests: Debian's Chromium through playwright-core (headless, fresh
// profile), a page that records script errors, failed console lines and unhandled rejections
// (every test fails on any), pass/fail counting, screenshots into the test output folder, and
// helpers to wait for conditions, to walk the focus with Tab, and to drop real files on an element.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require(path.join(process.env.NODE_MODULES, 'playwright-core'));

module.exports = function browserHarness(label) {
  const PORT = Number(process.argv[2]);
  const WORKDIR = process.argv[3];
  const BASE = `http://127.0.0.1:${PORT}`;
  const OUT = process.env.OUT_DIR || path.join(os.tmpdir(), `mv-${label}`);
  fs.mkdirSync(OUT, { recursive: true });
  let failures = 0;
  let passes = 0;
  const errors = [];
  // Set once a test stops the program on purpose: the page's reconnect attempts then fail, and
  // the browser reports each refused connection as an error line, which is expected.
  let programStopped = false;
  const refusedConnection = /ERR_CONNECTION_REFUSED|WebSocket connection to .* failed/;

  function check(name, cond, detail) {
    if (cond) passes++;
    else {
      failures++;
      console.log(`FAILED: ${name}${detail !== undefined ? ' — ' + JSON.stringify(detail) : ''}`);
    }
    return !!cond;
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  async function launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-chromium-'));
    const context = await chromium.launchPersistentContext(profile, {
      executablePath: '/usr/bin/chromium',
      headless: true,
      timeout: 60000,
      acceptDownloads: true,
      viewport: { width: 1366, height: 820 },
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
    context.profileDir = profile;
    return context;
  }

  // A page whose script errors, error lines and unhandled rejections are collected.
  async function openPage(context) {
    const page = context.pages()[0] || await context.newPage();
    page.on('pageerror', (e) => errors.push(`pageerror: ${e && e.stack || e}`));
    page.on('console', (m) => {
      if (m.type() !== 'error' || (programStopped && refusedConnection.test(m.text()))) return;
      errors.push(`console: ${m.text()}`);
    });
    await page.addInitScript(() => {
      window.addEventListener('unhandledrejection', (ev) => console.error(`unhandled rejection: ${ev.reason && ev.reason.stack || ev.reason}`));
    });
    await page.goto(`${BASE}/`, { timeout: 20000 });
    await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 });
    return page;
  }

  async function shot(page, name) {
    await page.waitForTimeout(150);
    await page.screenshot({ path: path.join(OUT, `${name}.png`) });
  }

  // Polls fn (run in the page with arg) until it returns something truthy.
  async function until(page, fn, arg, ms = 15000) {
    const end = Date.now() + ms;
    for (;;) {
      const v = await page.evaluate(fn, arg);
      if (v) return v;
      if (Date.now() > end) return v;
      await sleep(100);
    }
  }

  // Presses Tab until the focused element satisfies pred (run in the page); false after max presses.
  async function tabTo(page, pred, arg, max = 60, key = 'Tab') {
    for (let i = 0; i < max; i++) {
      if (await page.evaluate(pred, arg)) return true;
      await page.keyboard.press(key);
    }
    return page.evaluate(pred, arg);
  }

  // File choosers of the page, caught from the start: a listener added just before the click
  // can miss the dialog (catching is switched on in the browser only once a listener exists).
  function fileChoosers(page) {
    const waiting = [];
    const ready = [];
    page.on('filechooser', (c) => (waiting.length ? waiting.shift()(c) : ready.push(c)));
    return () => (ready.length ? Promise.resolve(ready.shift()) : new Promise((r) => waiting.push(r)));
  }

  // Drops real files (a DataTransfer holding File objects) on the element: dragenter, dragover, drop.
  // files: [{ name, path } | { name, text }]
  async function dropFiles(page, selector, files, { keepOverlay = false } = {}) {
    const payload = files.map((f) => ({ name: f.name, b64: (f.path ? fs.readFileSync(f.path) : Buffer.from(f.text || '')).toString('base64') }));
    const dt = await page.evaluateHandle((list) => {
      const t = new DataTransfer();
      for (const f of list) {
        const bin = atob(f.b64);
        const bytes = new Uint8Array(bin.length);
        for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
        t.items.add(new File([bytes], f.name));
      }
      return t;
    }, payload);
    await page.dispatchEvent(selector, 'dragenter', { dataTransfer: dt });
    await page.dispatchEvent(selector, 'dragover', { dataTransfer: dt });
    if (keepOverlay) return dt;
    await page.dispatchEvent(selector, 'drop', { dataTransfer: dt });
    return dt;
  }

  // Runs the steps, then checks that the page logged no error, prints the summary and exits.
  async function run(steps) {
    const timer = setTimeout(() => { console.log('FAILED: test run timed out'); process.exit(1); }, 140000);
    let context = null;
    try {
      context = await launch();
      await steps(context);
    } catch (e) {
      check('no exception', false, String(e && e.stack || e));
    }
    check('no script errors, error lines or unhandled rejections in the page', errors.length === 0, errors);
    try { if (context) await context.close(); } catch { /* already gone */ }
    if (context) fs.rmSync(context.profileDir, { recursive: true, force: true, maxRetries: 5 });
    clearTimeout(timer);
    console.log(`${label}: ${passes} passed, ${failures} failed`);
    process.exit(failures ? 1 : 0);
  }

  // Stops the program (SIGTERM); later refused reconnects of the page are not errors.
  function stopProgram() {
    programStopped = true;
    process.kill(Number(process.env.MV_PID), 'SIGTERM');
  }

  return { PORT, WORKDIR, BASE, OUT, check, sleep, openPage, shot, until, tabTo, fileChoosers, dropFiles, run, stopProgram, errors };
};
