// Journey A in Chromium against the real program on a fresh logfiles root: the first-start card,
// "Load demo day" (the day appears with its first log selected), a new day, a raw log and its
// event log dropped as real files, Convert and Process with progress bars that reach 100 % and
// pips that end at processed, parameters saved and reprocessed from the side sheet, a zip export
// whose download holds the day's files, a note that is still there after a reload, the day
// deleted and dropped back in as its zip, a GPX track dropped as a new log, a rejected file
// named with its reason, and a cancelled upload. Screenshots of each step go to the output folder.
// Usage: node browser_journey_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN from the environment)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser journey');
const { check, openPage, shot, until, dropFiles, WORKDIR, OUT } = B;

const DEMO = '2024-06-01_demo';
const DAY = '2024-06-02';
const NOTE = 'Wet morning, new tyres\nfront pressure 2.1 bar';

// A real logger day to drop: one raw log of a minute and the event log that records it.
function makeLogs() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-drop-'));
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', path.join(dir, 'root'), '--date', DAY, '--logs', '1', '--minutes', '1',
    '--rate-imu', '50', '--seed', '7', '--dbc-dir', path.join(dir, 'dbc')]);
  return { dir, raw: path.join(dir, 'root', DAY, 'LOG01.qdl'), event: path.join(dir, 'root', DAY, 'EventLog01.qel') };
}

// Waits for the newest job with this title start to end; returns its status and the highest
// progress its drawer bar showed.
async function followJob(page, titleStart, ms = 60000) {
  return until(page, (t) => {
    const j = window.morvane.jobs.list.find((x) => x.title.startsWith(t));
    if (!j || j.status === 'running') return null;
    // The drawer shows the end (it is drawn on the next frame).
    const item = document.querySelector(`.jobs-list .job[data-job="${j.id}"]`);
    if (!item || !item.classList.contains(`job-${j.status}`)) return null;
    const bar = item.querySelector('[role="progressbar"]');
    return { status: j.status, error: j.error, bar: Number(bar.getAttribute('aria-valuenow')) };
  }, titleStart, ms);
}

const rowSel = (ds, n = null) => (n === null ? `.tree-row[data-key="d:${ds}"]` : `.tree-row[data-key="l:${ds}#${n}"]`);

B.run(async (context) => {
  const logs = makeLogs();
  const page = await openPage(context);
  const nextChooser = B.fileChoosers(page);

  // The shell: the views of this option set.
  const views = await page.$$eval('#sidebar li', (lis) => lis.map((li) => li.dataset.view));
  check('sidebar views', JSON.stringify(views) === JSON.stringify(['view_logfiles', 'view_logdata', 'view_lapdata_multi', 'view_settings']), views);

  // 1. Empty root: the first-start card with its three ways in.
  await page.waitForSelector('.start-card:not([hidden])', { timeout: 10000 });
  const cardButtons = await page.$$eval('.start-card .start-btn-title', (els) => els.map((e) => e.textContent));
  check('empty card offers demo, logger and upload', JSON.stringify(cardButtons) === JSON.stringify(['Load demo day', 'Import from logger', 'Upload files']), cardButtons);
  await shot(page, '01_empty_card');

  // 2. Load demo day: the day appears expanded with its first log selected.
  await page.click('.start-btn.primary');
  const demo = await until(page, (ds) => {
    const row = document.querySelector(`.tree-row[data-key="l:${ds}#1"]`);
    return row && row.getAttribute('aria-selected') === 'true' && document.querySelector(`.tree-row[data-key="d:${ds}"]`).getAttribute('aria-expanded') === 'true';
  }, DEMO, 60000);
  check('demo day shown, expanded, first log selected', demo);
  check('demo day files written', fs.existsSync(path.join(WORKDIR, 'logfiles', DEMO, 'LOG01.qdl')));
  await until(page, () => document.querySelector('.facts dd'));
  await shot(page, '02_demo_day');

  // 3. A new day, then a raw log and its event log dropped on the view.
  await page.click('.lf-side-foot button:has-text("New day")');
  await page.waitForSelector('dialog[open] input');
  await page.fill('dialog[open] input', DAY);
  await page.click('dialog[open] button[type="submit"]');
  check('new day selected', await until(page, (s) => document.querySelector(s)?.getAttribute('aria-selected') === 'true', rowSel(DAY)));
  await dropFiles(page, '.view-logfiles', [{ name: 'LOG01.qdl', path: logs.raw }, { name: 'EventLog01.qel', path: logs.event }], { keepOverlay: true });
  const overlay = await page.textContent('.drop-overlay .drop-text');
  check('drop overlay states the outcome', overlay === `Drop 2 files → upload into ${DAY}`, overlay);
  await shot(page, '03_drop_overlay');
  await dropFiles(page, '.view-logfiles', [{ name: 'LOG01.qdl', path: logs.raw }, { name: 'EventLog01.qel', path: logs.event }]);
  const imported = await followJob(page, 'Import LOG01');
  check('dropped log imported', imported && imported.status === 'done', imported);
  check('dropped log appears, selected', await until(page, (s) => document.querySelector(s)?.getAttribute('aria-selected') === 'true', rowSel(DAY, 1)));
  check('raw log and its event log imported together',
    fs.existsSync(path.join(WORKDIR, 'logfiles', DAY, 'LOG01.qdl')) && fs.existsSync(path.join(WORKDIR, 'logfiles', DAY, 'EventLog01.qel')));

  // Files of one drop share an upload folder; a join names an existing upload folder and never
  // replaces a file there.
  const send = async (sub, name) => {
    const f = new FormData();
    if (sub !== null) f.append('subfolder', sub);
    f.append('file', new Blob(['x']), name);
    const r = await fetch(`${B.BASE}/upload`, { method: 'POST', body: f });
    return [r.status, await r.text()];
  };
  const [, first] = await send(null, 'LOG07.qdl');
  const joins = { folder: first.split('/')[0] };
  // Real logs are tens of megabytes: a 40 MB upload is taken whole.
  const bigForm = new FormData();
  bigForm.append('file', new Blob([Buffer.alloc(40 * 1024 * 1024, 7)]), 'LOG06.qdl');
  const bigUp = await fetch(`${B.BASE}/upload`, { method: 'POST', body: bigForm }).then(async (r) => [r.status, await r.text()]).catch((e) => [0, String(e)]);
  check('a 40 MB upload is stored', bigUp[0] === 200 && fs.statSync(path.join(WORKDIR, 'tmp', 'uploads', bigUp[1])).size === 40 * 1024 * 1024, bigUp);
  joins.join = await send(joins.folder, 'EventLog07.qel');
  joins.again = await send(joins.folder, 'LOG07.qdl');
  joins.outside = await send('../u1', 'LOG08.qdl');
  joins.unknown = await send('u99999', 'LOG08.qdl');
  check('a later file joins the upload folder', joins.join[0] === 200 && joins.join[1] === `${joins.folder}/EventLog07.qel`, joins);
  check('a joined folder never replaces a file', joins.again[0] === 409, joins.again);
  check('a join outside the upload area is refused', joins.outside[0] === 400 && joins.unknown[0] === 400, joins);

  // 4. Convert, then Process: progress bars end at 100 %, the pips at processed.
  await page.click('.detail-actions button[data-fk="convert"]');
  const conv = await followJob(page, 'Convert LOG01');
  check('convert job done with its bar at 100 %', conv && conv.status === 'done' && conv.bar === 100, conv);
  await page.click('.detail-actions button[data-fk="process"]');
  const proc = await followJob(page, 'Process LOG01');
  check('process job done with its bar at 100 %', proc && proc.status === 'done' && proc.bar === 100, proc);
  const pips = await until(page, (s) => {
    const on = document.querySelectorAll(`${s} .pip.on`).length;
    return on === 3 ? document.querySelector('.detail-stage .stage').dataset.stage : null;
  }, rowSel(DAY, 1));
  check('pips show processed', pips === 'processed', pips);
  check('processed file written', fs.existsSync(path.join(WORKDIR, 'logfiles', DAY, 'LOG01', 'LOG01_out.mat')));
  await page.click('.jobs-toggle');
  await shot(page, '04_processed_jobs');
  await page.click('.jobs-toggle');

  // Parameters in the side sheet, saved and reprocessed.
  await page.click('.detail-actions button[data-fk="params"]');
  await page.waitForSelector('dialog.sheet[open]');
  await page.fill('dialog.sheet textarea', 'Set from the sheet');
  await page.click('dialog.sheet button:has-text("Save & reprocess")');
  const reproc = await until(page, () => {
    const list = window.morvane.jobs.list.filter((j) => j.title.startsWith('Process LOG01'));
    return list.length === 2 && list[0].status !== 'running' && list[0].status;
  }, null, 60000);
  check('Save & reprocess processes the log again', reproc === 'done', reproc);
  check('saved comment shown', await until(page, () => [...document.querySelectorAll('.facts dd')].some((d) => d.textContent === 'Set from the sheet')));

  // GPX of the processed log (written into the log's folder).
  await page.click('.detail-actions button[data-fk="gpx"]');
  const gpxJob = await followJob(page, 'Export LOG01 as GPX');
  const gpxFile = path.join(WORKDIR, 'logfiles', DAY, 'LOG01', 'LOG01_out.gpx');
  check('GPX export written', gpxJob && gpxJob.status === 'done' && fs.existsSync(gpxFile), gpxJob);
  const gpxText = fs.existsSync(gpxFile) ? fs.readFileSync(gpxFile, 'utf8') : '';

  // 5. Export the day as zip; the download holds the day's files.
  await page.click(rowSel(DAY));
  await page.click('.detail-actions button[data-fk="zip"]');
  await page.waitForSelector('.detail-links a.download-link', { timeout: 30000 });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('.detail-links a.download-link')]);
  const zipPath = path.join(logs.dir, 'day.zip');
  await download.saveAs(zipPath);
  const entries = execFileSync('unzip', ['-Z1', zipPath], { encoding: 'utf8' }).split('\n').filter(Boolean);
  const want = [`${DAY}/LOG01.qdl`, `${DAY}/EventLog01.qel`, `${DAY}/LOG01.mat`, `${DAY}/LOG01/LOG01_out.mat`];
  check('zip download holds the day\'s files', want.every((w) => entries.includes(w)), entries);
  check('zip download named after the day', download.suggestedFilename() === `${DAY}.zip`, download.suggestedFilename());
  await shot(page, '05_export');

  // 6. A note on the log, still there after a reload; its first line describes the log in the tree.
  await page.click(rowSel(DAY, 1));
  await page.fill('.note-input', NOTE);
  await page.click('.note-foot button');
  check('note saved', await until(page, () => document.querySelector('.note-status')?.textContent.includes('saved')));
  await page.reload();
  await page.waitForSelector('#connection[data-state="connected"]');
  await page.click(rowSel(DAY));
  await page.keyboard.press('ArrowRight');
  await page.click(rowSel(DAY, 1));
  const kept = await until(page, (t) => document.querySelector('.note-input')?.value === t, NOTE);
  check('note still there after a reload', kept);
  const desc = await until(page, (s) => document.querySelector(`${s} .tree-desc`)?.textContent, rowSel(DAY, 1));
  check('first note line describes the log in the tree', desc === 'Wet morning, new tyres', desc);
  await shot(page, '06_note_after_reload');

  // 7. Round trip: the day deleted (the confirmation names it), then its zip dropped back in; a
  // GPX track dropped on the day becomes a new log.
  await page.click(rowSel(DAY));
  await page.click('.detail-actions button[data-fk="delete-day"]');
  const confirmText = await until(page, () => document.querySelector('dialog[open]')?.textContent);
  check('delete confirmation names the day and its logs', confirmText && confirmText.includes(DAY) && confirmText.includes('LOG01'), confirmText);
  await page.click('dialog[open] .btn-danger');
  check('day deleted', await until(page, (s) => !document.querySelector(s), rowSel(DAY)) && !fs.existsSync(path.join(WORKDIR, 'logfiles', DAY)));
  await dropFiles(page, '.view-logfiles', [{ name: `${DAY}.zip`, path: zipPath }]);
  const back = await followJob(page, `Import day ${DAY}`);
  check('zipped day imported', back && back.status === 'done', back);
  check('day back with its processed log', await until(page, (s) => document.querySelectorAll(`${s} .pip.on`).length === 3, rowSel(DAY, 1)));
  // The zip was made before the note: the log is described by its comment, not by the old note.
  const descBack = await until(page, (s) => document.querySelector(`${s} .tree-desc`)?.textContent, rowSel(DAY, 1));
  check('no note of the deleted day shown', descBack === 'Set from the sheet', descBack);
  await page.click(rowSel(DAY));
  await dropFiles(page, '.view-logfiles', [{ name: 'track.gpx', text: gpxText }]);
  const gpx = await followJob(page, 'Import track.gpx');
  check('GPX track imported as a new log', gpx && gpx.status === 'done' && await until(page, (s) => !!document.querySelector(s), rowSel(DAY, 2)), gpx);
  await shot(page, '07_zip_and_gpx_back');

  // 8. A file the program would not take is refused before sending, with its reason.
  await dropFiles(page, '.view-logfiles', [{ name: 'notes.pdf', text: '%PDF-1.4' }]);
  const reason = await until(page, () => [...document.querySelectorAll('.toast[role="alert"]')].map((t) => t.textContent).find((t) => t.includes('notes.pdf')));
  check('rejected file shown with its reason', reason && reason.includes('not a logger file'), reason);
  check('rejected file not uploaded', !fs.readdirSync(path.join(WORKDIR, 'tmp', 'uploads')).some((d) =>
    fs.existsSync(path.join(WORKDIR, 'tmp', 'uploads', d, 'notes.pdf'))));
  await shot(page, '08_rejected');

  // 9. An upload can be cancelled while it runs; nothing of it is imported.
  const big = path.join(logs.dir, 'LOG09.qdl');
  fs.writeFileSync(big, Buffer.alloc(150 * 1024 * 1024, 1));
  await page.evaluate(() => {
    const off = window.morvane.jobs.subscribe(() => {
      const j = window.morvane.jobs.list.find((x) => x.title === 'Upload LOG09.qdl' && x.status === 'running');
      if (j) { off(); j.cancel(); }
    });
  });
  await page.click('.lf-side-foot .btn-primary');
  const chooser = await nextChooser();
  await chooser.setFiles(big);
  const cancelled = await until(page, () => window.morvane.jobs.list.find((x) => x.title === 'Upload LOG09.qdl' && x.status !== 'running')?.status);
  check('upload cancelled', cancelled === 'cancelled', cancelled);
  check('cancelled upload not imported', !fs.existsSync(path.join(WORKDIR, 'logfiles', DAY, 'LOG09.qdl'))
    && !(await page.evaluate(() => window.morvane.jobs.list.some((j) => j.title.startsWith('Import LOG09')))));

  fs.rmSync(logs.dir, { recursive: true, force: true });
  console.log(`screenshots in ${OUT}`);
});
