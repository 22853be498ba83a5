// CSV export from the Logdata view in Chromium against the real program: a processed generated
// log opened from the address with two charts and a window, "Export CSV" with the full-resolution
// time base and with a fixed step, each file downloaded through the download area and read with
// Python's csv module (header, row count, the window's times); a step too small for the program
// is refused in the dialog. Screenshots of the dialog in the light and the dark theme.
// Usage: node browser_csv_export_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser csv export');
const { check, openPage, shot, until, sleep, WORKDIR, BASE } = B;

const DAY = '2024-06-05';
const WIN = [10, 40];
const HEADER = ['Time', 'GPS_Speed/Velocity [m/s]', 'Accelerometer/AccelX [m/s²]'];

function makeLog() {
  const root = path.join(WORKDIR, 'logfiles');
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', root, '--date', DAY, '--logs', '1', '--minutes', '2', '--rate-imu', '100', '--seed', '5'],
    { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['convert', root, DAY, '1'], { stdio: 'ignore' });
  execFileSync(process.env.MV_TOOL, ['process', root, DAY, '1'], { stdio: 'ignore' });
}

// Header, row count and first/last time of a CSV file, as Python's csv module reads it.
function readCsv(file) {
  const py = 'import csv,json,sys\n' +
    'rows=list(csv.reader(open(sys.argv[1],newline="",encoding="utf-8")))\n' +
    'print(json.dumps({"header":rows[0],"rows":len(rows)-1,"first":float(rows[1][0]),"last":float(rows[-1][0]),' +
    '"widths":sorted(set(len(r) for r in rows))}))';
  return JSON.parse(execFileSync('/usr/bin/python3', ['-c', py, file], { encoding: 'utf8' }));
}

async function settled(page) {
  await sleep(250);
  return until(page, () => {
    const ps = [...(window.morvane.logdata?.stack.panels.values() || [])];
    return ps.length === 2 && ps.every((p) => !p.loading && p.pointCount() > 0);
  }, null, 60000);
}

// Opens the dialog, picks the time base (and step), exports; resolves with the download or null.
async function exportCsv(page, base, step, wait = true) {
  await page.click('.ld-csv');
  await page.waitForSelector('dialog[open] select');
  await page.selectOption('dialog[open] select', base);
  if (step !== undefined) await page.fill('dialog[open] .csv-step', String(step));
  const dl = wait ? page.waitForEvent('download', { timeout: 30000 }).catch(() => null) : null;
  await page.click('dialog[open] .btn-primary');
  return dl;
}

B.run(async (context) => {
  makeLog();
  const page = await openPage(context);
  await page.goto(`${BASE}/?log=${DAY}.1&chart=GPS_Speed/Velocity&chart=Accelerometer/AccelX&win=${WIN[0]}~${WIN[1]}#view_logdata`);
  await page.waitForSelector('#connection[data-state="connected"]', { timeout: 15000 });
  check('the log opens with its two charts', await settled(page));

  // The GPS_Speed samples in the window: what a full-resolution export must hold.
  const expected = await page.evaluate(async (w) => {
    const r = await window.morvane.bridge.request('logdata', 'rqst_data', { group: 'GPS_Speed', trace: 'Time' });
    return Array.from(r.content.data.values).filter((t) => t >= w[0] && t <= w[1]);
  }, WIN);

  // Full resolution on GPS_Speed's own samples.
  await page.click('.ld-csv');
  await page.waitForSelector('dialog[open] .csv-trace');
  const listed = await page.$$eval('dialog[open] .csv-trace', (els) => els.map((e) => e.textContent.trim()));
  check('the dialog lists the charted traces', listed.length === 2 && listed[0].includes('Velocity') && listed[1].includes('AccelX'), listed);
  await shot(page, 'csv_01_dialog_light');
  await page.keyboard.press('Escape');
  const full = await exportCsv(page, 'GPS_Speed');
  check('full resolution: a file is downloaded', !!full);
  if (full) {
    const name = full.suggestedFilename();
    const f = readCsv(await full.path());
    check('full resolution: file named after the log', name === `${DAY}_1.csv`, name);
    check('full resolution: header "Time" + "Group/Trace [unit]"', JSON.stringify(f.header) === JSON.stringify(HEADER), f.header);
    check('full resolution: one row per GPS sample in the window', f.rows === expected.length && f.rows > 100 &&
      f.first === expected[0] && f.last === expected[expected.length - 1], { f, n: expected.length });
    check('full resolution: every row has every column', f.widths.length === 1 && f.widths[0] === 3, f.widths);
  }
  const toastText = await until(page, () => document.querySelector('.toast-title')?.textContent === 'CSV ready' &&
    document.querySelector('.toast-text').textContent);
  check('a toast says the CSV is ready with its row count', toastText && toastText.includes(`${expected.length}`), toastText);
  await shot(page, 'csv_02_toast');

  // A fixed step of 0.5 s over the 30 s window: 61 rows, both ends included.
  const grid = await exportCsv(page, '__step__', 0.5);
  check('fixed step: a file is downloaded', !!grid);
  if (grid) {
    const f = readCsv(await grid.path());
    check('fixed step: 61 rows from 10 to 40 s', f.rows === 61 && f.first === 10 && f.last === 40, f);
    check('fixed step: same header', JSON.stringify(f.header) === JSON.stringify(HEADER), f.header);
  }

  // A step that would make more rows than the program writes: refused in the dialog.
  let downloads = 0;
  page.on('download', () => { downloads++; });
  await exportCsv(page, '__step__', 0.000001, false);
  const msg = await until(page, () => document.querySelector('dialog[open] .field-msg.bad')?.textContent);
  await sleep(500);
  check('a refused export is explained in the dialog and downloads nothing', downloads === 0 && /more than .* rows/.test(msg || ''), { msg, downloads });
  await page.evaluate(() => { window.morvane.prefs.set('theme', 'dark'); });
  await sleep(200);
  await shot(page, 'csv_03_refused_dark');
  await page.keyboard.press('Escape');
  await page.evaluate(() => { window.morvane.prefs.set('theme', 'light'); });
});
