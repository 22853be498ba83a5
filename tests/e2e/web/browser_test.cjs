// The page shell and the Settings view in Chromium: the sidebar lists the views of this option
// set and the connection indicator turns connected; Settings shows the logfiles folder, lists
// the program's own log files and downloads one; units and theme are kept in the browser across
// a reload (dark theme screenshot); a toast of the program appears with role="status"; and when
// the program stops, the page says so. Also the jobs model's reading of progress reports.
// Screenshots go to the output folder.
// Usage: node browser_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_PID from the environment)
'use strict';
const fs = require('fs');
const path = require('path');
const B = require('./browser_harness.cjs')('browser shell');
const { check, openPage, shot, until, WORKDIR } = B;

B.run(async (context) => {
  const page = await openPage(context);
  const views = await page.$$eval('#sidebar li', (lis) => lis.map((li) => li.dataset.view));
  check('sidebar views', JSON.stringify(views) === JSON.stringify(['view_logfiles', 'view_logdata', 'view_lapdata_multi', 'view_settings']), views);
  check('connection indicator connected', await page.getAttribute('#connection', 'data-state') === 'connected');

  // The jobs model: the service's state text maps onto the job and row of its log, the ETA comes
  // after five updates, and silence of more than 5 s marks the job as waiting.
  const model = await page.evaluate(async () => {
    const { Jobs } = await import('/static/js/state/jobs.js');
    const jobs = new Jobs();
    const j = jobs.add({ title: 'Process 2 logs', kind: 'processing', datestring: '2024-06-01_x', lognums: [3, 4], via: 'logfiles' });
    jobs.serverState({ state: 'processing 2024-06-01_x#4', progress: 0.5 });
    const mapped = [j.progress, j.step, jobs.rowProgress('2024-06-01_x', 4).progress, jobs.rowProgress('2024-06-01_x', 3).progress];
    jobs.serverState({ state: 'processing (Process_GPS_Pre) 2024-06-01_x#3', progress: 0.2 }); // an earlier log never moves it back
    const kept = j.progress;
    const etaBefore = jobs.view(j).eta;
    for (let i = 1; i <= 5; i++) jobs.update(j.id, { progress: 0.75 + i * 0.04 });
    const eta = jobs.view(j).eta;
    j.lastUpdate -= 6000;
    const stale = jobs.view(j).stale;
    jobs.finish(j.id, {});
    return { mapped, kept, etaBefore, eta, stale, end: [j.status, j.progress, jobs.rowProgress('2024-06-01_x', 4)] };
  });
  check('state text maps onto the job and its row', JSON.stringify(model.mapped) === JSON.stringify([0.75, 'processing LOG04 (2 of 2)', 0.5, null]), model.mapped);
  check('progress never moves back', model.kept === 0.75, model.kept);
  check('ETA only after five updates', model.etaBefore === null && model.eta !== null && model.eta >= 0, model);
  check('no news for 5 s marks the job waiting', model.stale === true);
  check('finished job at 100 % with its row cleared', JSON.stringify(model.end) === JSON.stringify(['done', 1, null]), model.end);

  // Settings: the folder, the files of the program's log folder with a download.
  const LOGTEXT = '12:00:00.000: [main] a line of the program log\n';
  fs.writeFileSync(path.join(WORKDIR, 'log', 'program_2024-06-01.log'), LOGTEXT);
  await page.click('#view_settings-tab');
  const root = await until(page, () => {
    const p = document.querySelector('.settings-section .path');
    return p && p.textContent !== '…' && p.textContent;
  });
  check('logfiles folder shown', root && path.resolve(WORKDIR, root) === path.join(WORKDIR, 'logfiles'), root);
  const logName = await until(page, () => document.querySelector('#settings-logs tbody th code')?.textContent);
  check('program log files listed', logName === 'program_2024-06-01.log', logName);
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#settings-logs tbody button')]);
  const saved = path.join(WORKDIR, 'downloaded.log');
  await download.saveAs(saved);
  check('program log downloaded', fs.readFileSync(saved, 'utf8') === LOGTEXT, fs.readFileSync(saved, 'utf8').slice(0, 80));

  // Units and theme stay in the browser.
  await page.click('#settings-units input[value="mph"]');
  await page.click('#settings-appearance input[value="dark"]');
  check('dark theme applied', await page.getAttribute('html', 'data-theme') === 'dark');
  await page.reload();
  await page.waitForSelector('#connection[data-state="connected"]');
  check('theme kept after a reload', await page.getAttribute('html', 'data-theme') === 'dark');
  check('units kept after a reload', await until(page, () => document.querySelector('#settings-units input[value="mph"]')?.checked));
  check('example uses the chosen unit', (await page.textContent('.units-example')).includes('mph'));
  await until(page, () => document.querySelector('#settings-logs tbody th'));
  await shot(page, '31_settings_dark');
  await page.click('#view_logfiles-tab');
  await shot(page, '32_logfiles_dark_empty');
  await page.click('#view_settings-tab');
  await page.click('#settings-appearance input[value="light"]');

  // A toast of the program (here: a new day made through the program's own topic) is a status message.
  const sock = await page.evaluate(() => window.morvane.bridge.publish({ logfiles: { cmd: { cmd: 'create_datestring', datestring: '2024-07-01' } } }));
  check('command sent', sock);
  const toast = await until(page, () => {
    const t = [...document.querySelectorAll('.toast')].find((x) => x.textContent.includes('New Datestring Created'));
    return t && t.getAttribute('role');
  });
  check('program toast shown as status', toast === 'status', toast);

  // The program stops: the page says so.
  B.stopProgram();
  const closed = await until(page, () => document.querySelector('#connection').dataset.state === 'shutdown'
    && !document.getElementById('banner').hidden && document.getElementById('banner').textContent, null, 20000);
  check('shutdown shown', closed && closed.includes('The program was closed'), closed);
  await shot(page, '33_shutdown');
});
