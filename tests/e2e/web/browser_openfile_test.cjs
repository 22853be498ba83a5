// A file handed over by the desktop, in Chromium against the real program: the page asks the
// program's desktop service to open a converted log's .mat file (in a folder whose name has a
// blank, a non-ASCII letter and a "+"); the recording opener catches the address the service
// builds; that address opens the Logdata view on the file: its channel tree, a charted trace, the
// file in the breadcrumb, a reload that reopens it, and the log picker still choosing a log.
// A raw log shows its reading progress; a missing and an unsupported file show their reason.
// Usage: node browser_openfile_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL
// from the environment; the program runs with record_opener.sh as its opener)
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser openfile');
const { check, openPage, shot, until, sleep, BASE, PORT, WORKDIR } = B;

const DAY = '2024-06-04';
const FOLDER = path.join(WORKDIR, 'Test drives ä+b');
const FILE = path.join(FOLDER, 'run 1.mat');
const RAW = path.join(FOLDER, 'run 1.qdl');

function makeFile() {
  const root = path.join(WORKDIR, 'logfiles');
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', root, '--date', DAY, '--logs', '1', '--minutes', '2', '--seed', '5'], { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['convert', root, DAY, '1'], { stdio: 'ignore' });
  fs.mkdirSync(FOLDER, { recursive: true });
  fs.copyFileSync(path.join(root, DAY, 'LOG01.mat'), FILE);
  fs.copyFileSync(path.join(root, DAY, 'LOG01.qdl'), RAW);
  fs.writeFileSync(path.join(FOLDER, 'notes.txt'), 'not data');
}

// The file's address as the desktop builds it: UTF-8 percent-encoded, "/" kept.
const encodePath = (p) => encodeURIComponent(p).replace(/%2F/g, '/');

// Addresses the program handed to the opener so far.
const opened = () => {
  try {
    return fs.readFileSync(path.join(WORKDIR, 'opened.txt'), 'utf8').split('\n').filter(Boolean);
  } catch {
    return [];
  }
};

async function waitOpened(page) {
  await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 });
  // Loaded (the charts may ask for data) or failed.
  return until(page, () => {
    const ld = window.morvane.logdata;
    return ld && (ld.stack.ready || !document.querySelector('.ld-fail').hidden) ? true : null;
  }, null, 30000);
}

const viewFacts = () => ({
  view: window.morvane.view,
  groups: [...document.querySelectorAll('.ch-group')].map((e) => e.dataset.group),
  crumb: document.querySelector('.ld-crumb').textContent,
  pageCrumb: document.getElementById('breadcrumb').textContent,
  crumbTitle: document.querySelector('.ld-crumb .crumb-log')?.title,
  picker: document.querySelector('.ld-picker').value,
  status: document.querySelector('.ld-status').textContent,
  failed: !document.querySelector('.ld-fail').hidden,
  failText: document.querySelector('.ld-fail').textContent,
  search: location.search,
  loads: window.morvane.logdata.loads,
});

B.run(async (context) => {
  makeFile();
  const page = await openPage(context);

  // The desktop service builds the address and hands it to the opener.
  await page.evaluate((file) => window.morvane.bridge.publish({ desktop: { cmd: { cmd: 'open_filepath', file_path: file } } }), FILE);
  let address = null;
  for (let i = 0; i < 100 && !address; i++) {
    address = opened().find((a) => a.includes('?open_file='));
    if (!address) await sleep(100);
  }
  check('the desktop service opens the file address', address === `http://localhost:${PORT}?open_file=${encodePath(FILE)}`, address);
  check('the address keeps "/" and encodes the blank as %20', address && address.includes('/Test%20drives%20%C3%A4%2Bb/run%201.mat'), address);

  // That address (on the test's host) opens the Logdata view on the file.
  const u = new URL(address || `http://localhost/?open_file=${encodePath(FILE)}`);
  await page.goto(`${BASE}${u.pathname}${u.search}`);
  await waitOpened(page);
  const structure = (await page.evaluate(() => window.morvane.bridge.request('logdata', 'list_logfile_data', {}))).content;
  let f = await page.evaluate(viewFacts);
  check('the file opens in the Logdata view, read once', f.view === 'view_logdata' && !f.failed && f.status === '' && f.loads === 1, f);
  check('the channel tree lists the groups of the file', Object.keys(structure).length > 3 &&
    JSON.stringify([...f.groups].sort()) === JSON.stringify(Object.keys(structure).sort()), { groups: f.groups, structure });
  check('the breadcrumb and the picker name the file', f.crumb.includes('run 1.mat') &&
    f.crumbTitle === FILE && f.pageCrumb === f.crumb && f.picker === 'file', f);

  // A trace of the file is charted.
  const [group, trace] = ['GPS_Speed', 'Velocity'];
  check('the file has the speed trace', (structure[group] || []).includes(trace), structure[group]);
  await page.fill('.ld-side input[type="search"]', trace);
  const sel = `.ch-trace[data-group="${group}"][data-trace="${trace}"]`;
  await page.waitForSelector(sel, { timeout: 10000 });
  await page.dragAndDrop(sel, '.chart-slot');
  const points = await until(page, () => {
    const ps = [...window.morvane.logdata.stack.panels.values()];
    return ps.length === 1 && !ps[0].loading && ps[0].pointCount() > 10 ? ps[0].pointCount() : null;
  }, null, 20000);
  check('a trace of the file is charted', points > 10, { group, trace, points });
  f = await page.evaluate(viewFacts);
  const q = new URLSearchParams(f.search);
  check('the address names the file and the chart', q.get('open_file') === FILE && q.get('chart') === `${group}/${trace}`, f.search);
  await shot(page, 'of_01_file');

  // A reload opens the same file with the same chart.
  await page.reload();
  await waitOpened(page);
  const back = await until(page, () => {
    const ps = [...window.morvane.logdata.stack.panels.values()];
    return ps.length === 1 && !ps[0].loading && ps[0].pointCount() > 10 ? ps[0].traces.map((t) => `${t.group}/${t.trace}`) : null;
  }, null, 20000);
  f = await page.evaluate(viewFacts);
  check('a reload reopens the file with its chart', f.view === 'view_logdata' && f.crumb.includes('run 1.mat') &&
    JSON.stringify(back) === JSON.stringify([`${group}/${trace}`]), { f, back });

  // The log picker still chooses a log; the address then names the log instead of the file.
  await until(page, () => document.querySelectorAll('.ld-picker option').length > 1);
  await page.selectOption('.ld-picker', JSON.stringify([DAY, 1]));
  await waitOpened(page);
  f = await until(page, (day) => {
    const v = window.morvane.logdata.view;
    return v.log && v.log.ds === day && !document.querySelector('.view-logdata.loading') ? location.search : null;
  }, DAY, 30000);
  const lq = new URLSearchParams(f || '');
  const crumbs = await page.evaluate(() => [document.querySelector('.ld-crumb').textContent, document.getElementById('breadcrumb').textContent]);
  check('the picker opens a log in place of the file', lq.get('log') === `${DAY}.1` && !lq.has('open_file') &&
    crumbs[0] === `${DAY}›LOG01` && crumbs[1] === crumbs[0], { f, crumbs });

  // A raw log reports its reading progress (the bar keeps the last fraction shown).
  await page.goto(`${BASE}/?open_file=${encodePath(RAW)}`);
  await waitOpened(page);
  f = await page.evaluate(viewFacts);
  const shown = await page.$eval('.ld-progress', (e) => ({ now: e.getAttribute('aria-valuenow'), hidden: e.hidden }));
  check('a raw log opens with its progress shown', !f.failed && f.groups.length > 3 && f.crumb.includes('run 1.qdl') &&
    shown.now !== null && shown.hidden, { f, shown });

  // Files that cannot be opened: the reason is shown once, in the view's card (not again in the header).
  const cases = [
    ['a missing file', path.join(FOLDER, 'missing.mat'), 'File not found'],
    ['an unsupported file', path.join(FOLDER, 'notes.txt'), 'File type not supported'],
  ];
  for (const [name, file, message] of cases) {
    await page.goto(`${BASE}/?open_file=${encodePath(file)}`);
    await waitOpened(page);
    // The card stays: the page's start (address restored, connection made) tries the file once.
    f = await until(page, () => (document.querySelector('.ld-fail').hidden ? null : true), null, 15000)
      .then(() => sleep(1000)).then(() => page.evaluate(viewFacts));
    check(`${name}: the view shows why it could not be opened`, f.view === 'view_logdata' && f.failed && f.loads === 1 &&
      f.failText.includes(path.basename(file)) && f.failText.includes(message) && f.failText.includes(file) &&
      f.status === '', f);
    await shot(page, `of_02_${path.basename(file)}`);
  }
});
