// Loads the page in Debian's Chromium (headless) and checks the shell: the sidebar lists the
// views of this option set and the connection indicator turns connected. Writes a screenshot.
// Usage: node browser_test.cjs PORT WORKDIR   (NODE_MODULES, OUT_DIR from the environment)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require(path.join(process.env.NODE_MODULES, 'playwright-core'));

const PORT = Number(process.argv[2]);
const OUT = process.env.OUT_DIR || os.tmpdir();
let failures = 0;
const check = (name, cond, detail) => {
  if (!cond) { failures++; console.log(`FAILED: ${name}${detail !== undefined ? ' — ' + JSON.stringify(detail) : ''}`); }
};

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-chromium-'));
  // A fresh profile folder per run (the persistent context passes it as --user-data-dir).
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    timeout: 60000,
    viewport: { width: 1280, height: 760 },
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`http://127.0.0.1:${PORT}/`, { timeout: 20000 });
    const views = await page.$$eval('#sidebar li', (lis) => lis.map((li) => li.dataset.view));
    check('sidebar views', JSON.stringify(views) === JSON.stringify(['view_logfiles', 'view_logdata', 'view_settings']), views);
    await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 }).catch(() => {});
    const state = await page.getAttribute('#connection', 'data-state');
    check('connection indicator connected', state === 'connected', state);
    await page.click('#view_settings button');
    await page.waitForSelector('#state-tree', { timeout: 5000 }).catch(() => {});
    check('settings view shows the program state', !!(await page.$('#state-tree')));
    check('no script errors', errors.length === 0, errors);
    fs.mkdirSync(OUT, { recursive: true });
    await page.click('#view_logfiles button');
    await page.screenshot({ path: path.join(OUT, 'web_shell.png') });
    await page.click('#view_settings button');
    await page.waitForTimeout(1500);
    await page.screenshot({ path: path.join(OUT, 'web_shell_settings.png') });
  } catch (e) {
    check('browser run', false, String(e && e.stack || e));
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`browser: ${failures ? 'FAILED' : 'passed'}`);
  process.exit(failures ? 1 : 0);
})();
