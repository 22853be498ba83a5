// The journey without a mouse: every step is reached with Tab, arrows, Enter, F2, Del and the
// shortcuts, and the focused element always shows a focus mark. Covers the demo day, the tree
// (WAI-ARIA treeview keys), Convert, Process, the parameter sheet, a note, exports, a new day,
// Move, Rename, Delete with its confirmation, the upload picker, the jobs drawer, the shortcut
// sheet and the Settings view.
// Usage: node browser_keyboard_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN from the environment)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const B = require('./browser_harness.cjs')('browser keyboard');
const { check, openPage, shot, until, tabTo, WORKDIR } = B;

const DEMO = '2024-06-01_demo';
const NEWDAY = '2024-06-03';
const RENAMED = '2024-06-03_track';

const focused = (sel) => !!document.activeElement && document.activeElement.matches(sel);
const focusedText = (t) => !!document.activeElement && document.activeElement.textContent.trim() === t;
// A visible focus mark: an outline or a ring drawn with a box shadow.
const focusVisible = () => {
  const e = document.activeElement;
  if (!e || e === document.body) return false;
  const cs = getComputedStyle(e);
  return (cs.outlineStyle !== 'none' && parseFloat(cs.outlineWidth) >= 2) || cs.boxShadow !== 'none';
};

async function jobDone(page, titleStart, ms = 60000) {
  return until(page, (t) => {
    const j = window.morvane.jobs.list.find((x) => x.title.startsWith(t));
    return j && j.status !== 'running' ? j.status : null;
  }, titleStart, ms);
}

B.run(async (context) => {
  const page = await openPage(context);
  const nextChooser = B.fileChoosers(page);
  const key = (k) => page.keyboard.press(k);

  // Demo day from the first-start card.
  await page.waitForSelector('.start-card:not([hidden])');
  check('Tab reaches "Load demo day"', await tabTo(page, focused, '.start-btn.primary'));
  check('focus is visible on the card button', await page.evaluate(focusVisible));
  await key('Enter');
  check('demo day loaded', await until(page, (ds) => document.querySelector(`.tree-row[data-key="l:${ds}#1"]`)?.getAttribute('aria-selected') === 'true', DEMO, 60000));

  // The tree: arrows move the selection, Enter opens the log's actions.
  check('Tab reaches the tree', await tabTo(page, focused, '.tree'));
  check('focus is visible on the tree', await page.evaluate(focusVisible));
  check('active row is the selected log', await page.evaluate(() => {
    const t = document.querySelector('.tree');
    return document.getElementById(t.getAttribute('aria-activedescendant'))?.dataset.key;
  }) === `l:${DEMO}#1`);
  await key('ArrowDown');
  check('ArrowDown selects the next log', await until(page, (ds) => document.querySelector(`.tree-row[data-key="l:${ds}#2"]`)?.getAttribute('aria-selected') === 'true', DEMO));
  await key('Home');
  await key('ArrowLeft');
  check('ArrowLeft closes the day', await until(page, (ds) => document.querySelector(`.tree-row[data-key="d:${ds}"]`)?.getAttribute('aria-expanded') === 'false', DEMO));
  await key('ArrowRight');
  await key('ArrowRight');
  await key('ArrowDown');
  check('ArrowRight opens the day and enters it', await until(page, (ds) => document.querySelector(`.tree-row[data-key="l:${ds}#2"]`)?.getAttribute('aria-selected') === 'true', DEMO));
  await key('Enter');
  check('Enter opens the log: focus on its first action', await until(page, focused, '.detail-actions button[data-fk="convert"]'));
  check('focus is visible on the action', await page.evaluate(focusVisible));

  // Convert and Process.
  await key('Enter');
  check('Convert by keyboard', await jobDone(page, 'Convert LOG02') === 'done');
  check('Tab reaches Process', await tabTo(page, focused, '.detail-actions button[data-fk="process"]'));
  await key('Enter');
  check('Process by keyboard', await jobDone(page, 'Process LOG02') === 'done');
  check('pips at processed', await until(page, (ds) => document.querySelectorAll(`.tree-row[data-key="l:${ds}#2"] .pip.on`).length === 3, DEMO));

  // Parameters in the side sheet.
  check('Tab reaches Parameters', await tabTo(page, focused, '.detail-actions button[data-fk="params"]'));
  await key('Enter');
  check('sheet open with focus inside', await until(page, () => document.querySelector('dialog.sheet[open]')?.contains(document.activeElement)));
  check('Tab reaches the yaw field', await tabTo(page, focused, 'dialog.sheet input[aria-label="Yaw"]'));
  await key('Control+A');
  await page.keyboard.type('2.5');
  await B.shot(page, '10_keyboard_param_sheet');
  check('Tab reaches Save', await tabTo(page, focusedText, 'Save'));
  await key('Enter');
  check('sheet closed after saving', await until(page, () => !document.querySelector('dialog.sheet')));
  check('focus back on Parameters', await until(page, focused, '.detail-actions button[data-fk="params"]'));
  check('saved mounting shown', await until(page, () => [...document.querySelectorAll('.facts dd')].some((d) => d.textContent.includes('yaw 2.5°'))));
  await shot(page, '11_keyboard_params_saved');

  // F2 on a log goes to its note; Ctrl+Enter saves.
  check('Shift+Tab back to the tree', await tabTo(page, focused, '.tree', 60, 'Shift+Tab'));
  await key('F2');
  check('F2 on a log focuses its note', await until(page, focused, '.note-input'));
  await page.keyboard.type('Keyboard only');
  await key('Control+Enter');
  check('note saved with Ctrl+Enter', await until(page, () => document.querySelector('.note-status')?.textContent.includes('saved')));

  // Exports: GPX of the processed log, the day as zip with its download link.
  check('Tab reaches GPX', await tabTo(page, focused, '.detail-actions button[data-fk="gpx"]', 60, 'Shift+Tab'));
  await key('Enter');
  check('GPX export by keyboard', await jobDone(page, 'Export LOG02 as GPX') === 'done');
  check('GPX file written', fs.existsSync(path.join(WORKDIR, 'logfiles', DEMO, 'LOG02', 'LOG02_out.gpx')));
  check('GPX offered for download', await until(page, () => !!document.querySelector('.detail-links a.download-link[href$=".gpx"]')));
  check('Tab reaches Day as zip', await tabTo(page, focused, '.detail-actions button[data-fk="zip"]'));
  await key('Enter');
  await page.waitForSelector('.detail-links a.download-link[href$=".zip"]', { timeout: 30000 });
  check('Tab reaches the download link', await tabTo(page, focused, '.detail-links a.download-link[href$=".zip"]'));
  const [download] = await Promise.all([page.waitForEvent('download'), key('Enter')]);
  check('download by keyboard', download.suggestedFilename() === `${DEMO}.zip`, download.suggestedFilename());

  // A new day, then Move the log there.
  check('Tab reaches New day', await tabTo(page, focusedText, 'New day'));
  await key('Enter');
  await until(page, focused, 'dialog[open] input');
  await key('Control+A');
  await page.keyboard.type(NEWDAY);
  await key('Enter');
  check('new day created and selected', await until(page, (ds) => document.querySelector(`.tree-row[data-key="d:${ds}"]`)?.getAttribute('aria-selected') === 'true', NEWDAY));
  check('Tab back to the tree', await tabTo(page, focused, '.tree', 60, 'Shift+Tab'));
  await key('End');
  check('End selects the last log', await until(page, (ds) => document.querySelector(`.tree-row[data-key="l:${ds}#2"]`)?.getAttribute('aria-selected') === 'true', DEMO));
  await key('Enter');
  check('Tab reaches Move', await tabTo(page, focused, '.detail-actions button[data-fk="move"]'));
  await key('Enter');
  check('move dialog with the target day', await until(page, (ds) => document.activeElement?.matches('dialog[open] select') && document.activeElement.value === ds, NEWDAY));
  await key('Enter');
  check('log moved into the new day', await until(page, (ds) => document.querySelector(`.tree-row[data-key="l:${ds}#2"]`)?.getAttribute('aria-selected') === 'true', NEWDAY));
  check('moved files on disk', fs.existsSync(path.join(WORKDIR, 'logfiles', NEWDAY, 'LOG02.qdl')));
  check('focus rests in the tree after the move', await until(page, focused, '.tree'));

  // F2 on a day renames it.
  await key('Home');
  await key('F2');
  check('F2 on a day opens the rename dialog', await until(page, focused, 'dialog[open] input'));
  await key('Control+A');
  await page.keyboard.type(RENAMED);
  await key('Enter');
  check('day renamed', await until(page, (ds) => !!document.querySelector(`.tree-row[data-key="d:${ds}"]`), RENAMED));

  // Del deletes after a confirmation that names the log; Cancel has the focus first.
  check('focus in the tree', await until(page, focused, '.tree'));
  await key('Home');
  await key('ArrowDown');
  check('the moved log is selected', await until(page, (ds) => document.querySelector(`.tree-row[data-key="l:${ds}#2"]`)?.getAttribute('aria-selected') === 'true', RENAMED));
  await key('Delete');
  const confirmText = await until(page, () => document.querySelector('dialog[open]')?.textContent);
  check('confirmation names the log', confirmText && confirmText.includes('LOG02') && confirmText.includes(RENAMED), confirmText);
  check('Cancel has the focus first', await page.evaluate(focusedText, 'Cancel'));
  await shot(page, '12_keyboard_delete_confirm');
  await key('Tab');
  await key('Enter');
  check('log deleted', await until(page, (ds) => !document.querySelector(`.tree-row[data-key="l:${ds}#2"]`), RENAMED));
  check('deleted on disk', !fs.existsSync(path.join(WORKDIR, 'logfiles', RENAMED, 'LOG02.qdl')));

  // Upload through the picker.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-pick-'));
  execFileSync(process.env.MV_SAMPLEGEN, ['--out', path.join(dir, 'root'), '--date', RENAMED, '--logs', '1', '--minutes', '1',
    '--rate-imu', '50', '--seed', '5', '--dbc-dir', path.join(dir, 'dbc')]);
  check('Tab reaches Upload', await tabTo(page, focusedText, 'Upload'));
  await key('Enter');
  const chooser = await nextChooser();
  await chooser.setFiles([path.join(dir, 'root', RENAMED, 'LOG01.qdl'), path.join(dir, 'root', RENAMED, 'EventLog01.qel')]);
  check('picked files imported', await jobDone(page, 'Import LOG01') === 'done');
  check('picked log shown', await until(page, (ds) => !!document.querySelector(`.tree-row[data-key="l:${ds}#1"]`), RENAMED));
  fs.rmSync(dir, { recursive: true, force: true });

  // The jobs drawer opens from the keyboard.
  check('Tab reaches the jobs toggle', await tabTo(page, focused, '.jobs-toggle'));
  await key('Enter');
  check('jobs drawer open', await page.evaluate(() => document.querySelector('.jobs-toggle').getAttribute('aria-expanded') === 'true'));
  await shot(page, '13_keyboard_jobs');
  await key('Enter');

  // "?" shows the shortcuts; Esc closes.
  await page.evaluate(() => document.activeElement.blur());
  await key('?');
  check('? opens the shortcut sheet', await until(page, () => document.querySelector('dialog[open]')?.textContent.includes('Keyboard shortcuts')));
  await key('Escape');
  check('Esc closes it', await until(page, () => !document.querySelector('dialog[open]')));

  // Settings through the view tabs.
  check('Tab reaches the Logfiles tab', await tabTo(page, focused, '#view_logfiles-tab'));
  await key('ArrowUp');
  check('arrows select Settings', await until(page, () => !document.getElementById('view_settings-panel')?.hidden));
  check('settings show the logfiles folder', await until(page, () => {
    const p = document.querySelector('.settings-section .path');
    return p && p.textContent.endsWith('logfiles');
  }));
});
