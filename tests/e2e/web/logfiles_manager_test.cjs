// End-to-end checks of the logfiles manager ("logfiles") against the running program on a
// generated logfiles root, with the npm Socket.IO client.
//
// Two runs (see CMakeLists.txt):
// - thread: tasks on threads, program started with --debug so that every state report of the
//   service reaches the client. Listing, imports with progress while other clients are served,
//   queued commands, conversion and processing of three logs, notes, parameters, chart data,
//   file info, zip export and download, upload of zipped date folders, moving and deleting logs
//   with a shared event log, the demo day, a client leaving mid-task, and a table of malformed
//   commands.
// - process: tasks in worker processes (CORE_USE_MULTIPROCESS); a worker killed mid-task ends
//   its task in "error" and the service goes on.
//
// Usage: node logfiles_manager_test.cjs PORT WORKDIR   (NODE_MODULES: folder holding socket.io-client)
// Preparing the working copy (WEB_TEST_PREPARE):
//        node logfiles_manager_test.cjs --prepare SAMPLEGEN TOOL thread|process WORKDIR
'use strict';
const fs = require('fs');
const path = require('path');
const http = require('http');
const { execFileSync } = require('child_process');

// ---- preparing the working copy ----------------------------------------------------------------

if (process.argv[2] === '--prepare') {
  const [samplegen, tool, variant, d] = process.argv.slice(3);
  const gen = (out, date, logs, minutes, rate, seed) =>
    execFileSync(samplegen, ['--out', out, '--date', date, '--logs', String(logs), '--minutes', String(minutes),
      '--rate-imu', String(rate), '--seed', String(seed), '--dbc-dir', path.join(d, 'dbc')], { stdio: 'ignore' });
  const root = path.join(d, 'logfiles');
  gen(root, '2024-06-01', 3, 1, 50, 3);
  fs.rmSync(path.join(root, 'truth.json'));
  // The worker command of the process variant lives beside the program.
  fs.copyFileSync(tool, path.join(d, 'morvane-tool'));
  fs.chmodSync(path.join(d, 'morvane-tool'), 0o755);
  const scratch = path.join(d, 'scratch');
  if (variant === 'process') {
    gen(root, '2024-08-01', 1, 20, 400, 5);  // long enough to kill its conversion mid-way
    fs.rmSync(path.join(root, 'truth.json'));
    fs.mkdirSync(path.join(d, 'data'), { recursive: true });
    fs.writeFileSync(path.join(d, 'data', 'config.json'), '{"CORE_USE_MULTIPROCESS": true}\n');
  } else {
    // A logger's card with two long logs and their event log, and a day to upload as a zip.
    gen(scratch, '2024-07-01', 2, 25, 400, 7);
    fs.renameSync(path.join(scratch, '2024-07-01'), path.join(d, 'sdcard'));
    gen(scratch, '2024-05-05', 1, 1, 50, 9);
  }
  process.exit(0);
}

// ---- the checks ---------------------------------------------------------------------------------

const PORT = Number(process.argv[2]);
const WORKDIR = process.argv[3];
const PID = Number(process.env.MV_PID);
const ROOT = path.join(WORKDIR, 'logfiles');
const MULTIPROCESS = fs.existsSync(path.join(WORKDIR, 'data', 'config.json'));
const { check, sleep, connectClient, waitFor, waitLog, run } = require('./harness.cjs')(PORT, WORKDIR);

let nextId = 100;
const clients = {};

// A client whose messages are stamped with their arrival time.
async function client() {
  const s = await connectClient({ transports: ['websocket'] });
  s.stamped = [];
  s.on('data', (d) => s.stamped.push({ t: Date.now(), d }));
  return s;
}

function send(sock, cmd, params = {}, withId = true) {
  const c = { cmd, ...params };
  if (withId) c.rqst_id = nextId++;
  sock.emit('publish', { logfiles: { cmd: c } });
  return c.rqst_id;
}

const resultsOf = (sock, id) =>
  sock.stamped.filter((m) => m.d.logfiles && m.d.logfiles.result && m.d.logfiles.result.rqst_id === id)
    .map((m) => ({ t: m.t, ...m.d.logfiles.result }));

// Waits for the final result of a request; { final, delays } (final undefined on a time-out).
async function answer(sock, id, ms = 30000) {
  const end = Date.now() + ms;
  for (;;) {
    const all = resultsOf(sock, id);
    const final = all.find((r) => r.result !== 'delay' && r.result !== 'partial');
    if (final || Date.now() > end) return { final, delays: all.filter((r) => r.result === 'delay') };
    await sleep(20);
  }
}

async function call(sock, cmd, params = {}, ms) {
  return (await answer(sock, send(sock, cmd, params), ms)).final;
}

// Sends a command and reports whether any result for it came within the wait.
async function silent(sock, cmd, params, ms = 600) {
  const id = send(sock, cmd, params);
  await sleep(ms);
  return resultsOf(sock, id).length === 0;
}

// State reports of the service seen by a client from a point on: [{state, progress}].
const statesSince = (sock, from) =>
  sock.stamped.slice(from).map((m) => m.d.state && m.d.state.state_update && m.d.state.state_update.logfiles)
    .filter(Boolean);
// The suffixes (date#log) of state texts, consecutive repeats once.
const suffixes = (states) => states.map((s) => (/ (\S+#\d+)$/.exec(s.state) || [])[1]).filter(Boolean)
  .filter((s, i, a) => i === 0 || a[i - 1] !== s);

const day = (date) => path.join(ROOT, date);
const exists = (...p) => fs.existsSync(path.join(ROOT, ...p));
const files = (dir) => {
  const out = {};
  const walk = (d, rel) => {
    for (const e of fs.readdirSync(d, { withFileTypes: true })) {
      if (e.isDirectory()) walk(path.join(d, e.name), path.join(rel, e.name));
      else out[path.join(rel, e.name)] = fs.readFileSync(path.join(d, e.name));
    }
  };
  walk(dir, '');
  return out;
};
const sameFiles = (a, b) =>
  JSON.stringify(Object.keys(a).sort()) === JSON.stringify(Object.keys(b).sort()) &&
  Object.keys(a).every((k) => a[k].equals(b[k]));

// ---- HTTP: upload and download ------------------------------------------------------------------

function httpRequest(method, target, headers, body) {
  return new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port: PORT, method, path: target, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, body: Buffer.concat(chunks) }));
    });
    req.on('error', (e) => resolve({ status: 0, body: Buffer.from(String(e)) }));
    if (body) req.write(body);
    req.end();
  });
}

async function upload(file, name = path.basename(file)) {
  const boundary = '----mvtest' + Date.now();
  const body = Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${name}"\r\n` +
      'Content-Type: application/octet-stream\r\n\r\n'),
    fs.readFileSync(file), Buffer.from(`\r\n--${boundary}--\r\n`)]);
  const r = await httpRequest('POST', '/upload', { 'Content-Type': `multipart/form-data; boundary=${boundary}`,
    'Content-Length': body.length }, body);
  return r.status === 200 ? r.body.toString() : undefined;
}

// ---- thread run ---------------------------------------------------------------------------------

async function listFiles() {
  const a = clients.a;
  const r = await call(a, 'list_files', { do_reload: true });
  check('list_files: ok with the map of the root', r && r.result === 'ok' &&
    JSON.stringify(r.content['2024-06-01'].slice().sort()) === '[1,2,3]', r);
  const from = a.stamped.length;
  send(a, 'list_files', {}, false);
  const pub = await waitFor(a, (m) => m.logfiles && m.logfiles.logfiles);
  await sleep(300);
  check('list_files without rqst_id: published {"logfiles": map} to the client',
    pub && pub.client_id === a.id && JSON.stringify(pub.logfiles.logfiles['2024-06-01'].slice().sort()) === '[1,2,3]', pub);
  check('list_files without rqst_id: no result',
    !a.stamped.slice(from).some((m) => m.d.logfiles && m.d.logfiles.result && m.d.logfiles.result.cmd === 'list_files'));
}

// An import that converts and processes two long logs: progress states and "delay" results
// while it runs, another client answered meanwhile, and its long command queued behind.
async function importFromFolder() {
  const { a, b } = clients;
  const fromA = a.stamped.length;
  const t0 = Date.now();
  const id = send(a, 'import_logfile', { path: path.join(WORKDIR, 'sdcard'), lognums: [1, 2], datestring: '2024-07-01',
    do_convert: true, do_processing: true });
  await sleep(150);
  const queued = send(b, 'logfile_convert', { datestring: '2024-06-01', lognum: 2 });
  const listed = await answer(b, send(b, 'list_files', {}), 5000);
  const imp = await answer(a, id, 90000);
  const took = Date.now() - t0;
  console.log(`import of two 25-minute logs with conversion and processing: ${took} ms, ${imp.delays.length} delay ` +
    `results; the other client's list answered after ${listed.final ? listed.final.t - t0 : '-'} ms`);
  check('import: ok {}', imp.final && imp.final.result === 'ok' && JSON.stringify(imp.final.content) === '{}', imp.final);
  check('import: another client is answered while it runs', listed.final && imp.final && listed.final.t < imp.final.t,
    { listed: listed.final && listed.final.t - t0, import: imp.final && imp.final.t - t0 });
  check('import: "delay" results once a second while it runs', took < 1300 || imp.delays.length >= 1,
    { took, delays: imp.delays.length });
  const q = await answer(b, queued, 60000);
  const place = q.delays.find((r) => r.content && r.content.queued !== undefined);
  check('queued command: told its place with {"queued": 1}', place && place.content.queued === 1, q.delays);
  check('queued command: answered after the import', q.final && q.final.result === 'ok' && q.final.t >= imp.final.t, q.final);

  const states = statesSince(a, fromA);
  check('import: the import task reported from its start to its end',
    /^(init|running|copying)/.test(states[0] && states[0].state) && states[1] && states[1].state === 'finished', states);
  check('import: per-log states in order', JSON.stringify(suffixes(states).slice(0, 2)) === '["2024-07-01#1","2024-07-01#2"]',
    suffixes(states));
  check('import: a working state reported between start and end of the tasks', took < 1300 ||
    states.some((s) => /^(copying|converting|processing)/.test(s.state)), states);
  check('import: task end states are "finished" with progress 1',
    states.filter((s) => s.state === 'finished').length >= 3 && states.filter((s) => s.state === 'finished').every((s) => s.progress === 1));
  check('import: logs, event log, converted and processed files in place',
    ['LOG01.qdl', 'LOG02.qdl', 'EventLog01.qel', 'LOG01.mat', 'LOG02.mat', 'LOG01/LOG01_out.mat', 'LOG02/LOG02_out.mat']
      .every((f) => exists('2024-07-01', f)));
  const toast = await waitFor(a, (m) => m.msgs && m.msgs.text === 'Import finished' && m.msgs.title === 'Import from SD');
  check('import: toast "Import finished"', !!toast);
}

async function convertAndProcessThree() {
  const a = clients.a;
  for (const [cmd, out] of [['logfile_convert', (n) => `LOG0${n}.mat`], ['logfile_process', (n) => `LOG0${n}/LOG0${n}_out.mat`]]) {
    const from = a.stamped.length;
    const r = await answer(a, send(a, cmd, { datestring: '2024-06-01', lognum: [1, 2, 3] }), 60000);
    const states = statesSince(a, from);
    check(`${cmd}: one final ok without content`, r.final && r.final.result === 'ok' && r.final.content === undefined, r.final);
    check(`${cmd}: state suffixes of the three logs in order`,
      JSON.stringify(suffixes(states)) === '["2024-06-01#1","2024-06-01#2","2024-06-01#3"]', states);
    check(`${cmd}: three tasks end "finished"`, states.filter((s) => s.state === 'finished').length === 3, states);
    check(`${cmd}: files written`, [1, 2, 3].every((n) => exists('2024-06-01', out(n))));
  }
}

async function infoNotesParamsPlot() {
  const a = clients.a;
  const info = await call(a, 'rqst_file_info', { datestring: '2024-06-01', lognum: 1 });
  check('rqst_file_info: info record', info && info.result === 'ok' && info.content.is_converted === true &&
    info.content.is_processed === true && info.content.device_name === 'Demo Car', info);
  send(a, 'rqst_file_info', { datestring: '2024-06-01', lognum: 2 }, false);
  const pub = await waitFor(a, (m) => m.logfiles && m.logfiles.file_info && m.logfiles.file_info.lognum === 2);
  check('rqst_file_info without rqst_id: published file_info', !!pub);
  const missing = await call(a, 'rqst_file_info', { datestring: '2024-06-01', lognum: 9 });
  check('rqst_file_info of a missing log: error {}', missing && missing.result === 'error' &&
    JSON.stringify(missing.content) === '{}', missing);

  const w1 = await call(a, 'write_content', { datestring: '2024-06-01', text: 'sunny, dry track' });
  const w2 = await call(a, 'write_content', { datestring: '2024-06-01', lognum: 2, text: 'new tyres' });
  check('write_content: ok with date and log', w1 && w1.result === 'ok' && w1.content.lognum === null &&
    w2 && w2.result === 'ok' && w2.content.lognum === 2, [w1, w2]);
  const r1 = await call(a, 'rqst_content_info', { datestring: '2024-06-01' });
  check('rqst_content_info: the day notes read back', r1 && r1.result === 'ok' && r1.content.text.trim() === 'sunny, dry track', r1);
  send(a, 'rqst_content_info', { datestring: '2024-06-01', lognum: 2 }, false);
  const c2 = await waitFor(a, (m) => m.logfiles && m.logfiles.content_info && m.logfiles.content_info.lognum === 2);
  check('rqst_content_info without rqst_id: the log notes published', c2 && c2.logfiles.content_info.text.trim() === 'new tyres', c2);
  check('notes files written', fs.readFileSync(path.join(day('2024-06-01'), 'content.txt'), 'utf8') === 'sunny, dry track\n' &&
    fs.readFileSync(path.join(day('2024-06-01'), 'LOG02', 'content.txt'), 'utf8') === 'new tyres\n');

  const p = await call(a, 'process_param_update', { datestring: '2024-06-01', lognum: 1, process_param: { comment: 'pit stop' } });
  const stored = JSON.parse(fs.readFileSync(path.join(day('2024-06-01'), 'LOG01', 'process_param.json'), 'utf8'));
  check('process_param_update: ok with the merged map, stored', p && p.result === 'ok' && p.content.comment === 'pit stop' &&
    p.content.device_name === 'Demo Car' && stored.comment === 'pit stop' && stored.eventnum === 1, p);
  check('process_param_update: toast', !!(await waitFor(a, (m) => m.msgs && m.msgs.text === 'Parameter Updated')));

  const plot = await call(a, 'rqst_data_plot', { datestring: '2024-06-01', lognum: 1, group: 'Baro_Altitude',
    trace_y: 'Altitude', sample_count: 100 });
  const c = plot && plot.content;
  check('rqst_data_plot: 100 points over the log', plot && plot.result === 'ok' && c.values_x.length === 100 &&
    c.values_y.length === 100 && Math.abs(c.values_x[0] - 3) < 1e-3 && Math.abs(c.values_x[99] - 62.96) < 1e-2 &&
    c.values_y.every((v) => v > 500 && v < 540) && c.datestring === '2024-06-01' && c.lognum === 1, c && c.values_x.slice(0, 3));
  const nolog = await call(a, 'rqst_data_plot', { datestring: '2024-06-01', lognum: 7, group: 'Baro_Altitude', trace_y: 'Altitude' });
  check('rqst_data_plot of a missing log: error {}', nolog && nolog.result === 'error', nolog);
}

async function exportZip() {
  const a = clients.a;
  const r = await call(a, 'export', { type: 'zip', datestring: '2024-06-01' });
  const m = r && /^d(\d+)\/2024-06-01\.zip$/.exec(r.content.file_path);
  check('export zip: file_path d<N>/2024-06-01.zip, N in 0..10000', m && Number(m[1]) <= 10000, r);
  if (!m) return;
  const got = await httpRequest('GET', `/download/${r.content.file_path}`, {});
  check('export zip: downloaded', got.status === 200 && got.body.length > 1000, got.status);
  const out = path.join(WORKDIR, 'unzipped');
  fs.mkdirSync(out);
  fs.writeFileSync(path.join(out, 'x.zip'), got.body);
  execFileSync('unzip', ['-q', 'x.zip'], { cwd: out });
  check('export zip: unzip gives the same files', sameFiles(files(path.join(out, '2024-06-01')), files(day('2024-06-01'))));
  const none = await call(a, 'export', { type: 'zip', datestring: '2030-01-01' });
  check('export zip of a missing day: error', none && none.result === 'error', none);
}

// VBO and GPX export of a processed log, and the GPX imported again as a new log of the day.
async function exportsAndGpxUpload() {
  const a = clients.a;
  for (const [type, title, file] of [['vbo', 'VBO Export', 'LOG01/LOG01_out.vbo'], ['gpx', 'GPX Export', 'LOG01/LOG01_out.gpx']]) {
    const r = await call(a, 'export', { datestring: '2024-06-01', lognum: 1, type });
    check(`export ${type}: ok, file written, toasts`, r && r.result === 'ok' && exists('2024-06-01', file) &&
      !!(await waitFor(a, (m) => m.msgs && m.msgs.text === 'export done' && m.msgs.title === title)), r);
    // The answer names a copy in the download area, which the browser fetches.
    const where = r && r.content && r.content.file_path;
    const got = where ? await httpRequest('GET', `/download/${where}`, {}) : { status: 0 };
    check(`export ${type}: downloadable as written`, /^d\d+\/LOG01_out\.(vbo|gpx)$/.test(where || '') && got.status === 200 &&
      Buffer.compare(got.body, fs.readFileSync(path.join(day('2024-06-01'), file))) === 0, where);
  }
  for (const [lognum, type] of [[1, 'csv'], [9, 'vbo']]) {
    const from = a.stamped.length;
    const bad = await call(a, 'export', { datestring: '2024-06-01', lognum, type });
    const toast = await waitFor(a, (m) => m.msgs && m.msgs.text === 'Export' && m.msgs.title === 'Unsupported File Format' &&
      a.stamped.findIndex((x) => x.d === m) >= from);
    check(`export ${type} of log ${lognum}: error and toast`, bad && bad.result === 'error' && !!toast, bad);
  }

  const gpx = fs.readFileSync(path.join(day('2024-06-01'), 'LOG01', 'LOG01_out.gpx'), 'utf8');
  const params = { data: gpx, lognum: 5, file_type: 'gpx', filename: 'ride.gpx', datestring: '2024-06-01', do_convert: true };
  const r = await call(a, 'upload_logfile', params);
  check('upload_logfile gpx: ok {}, log 5 converted', r && r.result === 'ok' && exists('2024-06-01', 'LOG05.gpx') &&
    exists('2024-06-01', 'LOG05.mat'), r);
  check('upload_logfile gpx: comment in the notes', fs.readFileSync(path.join(day('2024-06-01'), 'content.txt'), 'utf8')
    .includes('Log05: imported from file ride.gpx'));
  const mat = fs.readFileSync(path.join(day('2024-06-01'), 'LOG05.mat'));
  const again = await call(a, 'upload_logfile', params);
  check('upload_logfile onto an existing log: error, nothing replaced', again && again.result === 'error' &&
    fs.readFileSync(path.join(day('2024-06-01'), 'LOG05.mat')).equals(mat), again);
  const other = await call(a, 'upload_logfile', { ...params, file_type: 'txt', lognum: 6 });
  check('upload_logfile of another type: "none"', other && other.result === 'none' && !exists('2024-06-01', 'LOG06.txt'), other);
}

// Raw logs uploaded one by one and imported by their upload paths; other names are passed over.
async function importUploadedFiles() {
  const a = clients.a;
  const up = await upload(path.join(day('2024-06-01'), 'LOG01.qdl'), 'LOG07.qdl');
  check('upload: raw log stored', up && /^u\d+\/LOG07\.qdl$/.test(up), up);
  const r = await call(a, 'import_logfile', { file_path: [` ${up} `, 'u10001/notes.txt'], datestring: '2024-06-04' }, 30000);
  check('import_logfile file_path: ok {}, log 7 copied and converted', r && r.result === 'ok' &&
    exists('2024-06-04', 'LOG07.qdl') && exists('2024-06-04', 'LOG07.mat') && !exists('2024-06-04', 'LOG07'), r);
  check('import_logfile file_path: toast', !!(await waitFor(a, (m) => m.msgs && m.msgs.text === 'Import finished' &&
    m.msgs.title === 'Import Logfiles')));
  const none = await call(a, 'import_logfile', { file_path: 'u10001/notes.txt' });
  check('import_logfile file_path without a raw log: error', none && none.result === 'error' && none.content === undefined, none);
}

async function uploadDatestring() {
  const a = clients.a;
  const scratch = path.join(WORKDIR, 'scratch');
  // The folder's files as a zip archive, inside a top folder `top` or (top '') without one.
  const zip = (name, folder, top) => {
    const script = 'import os, sys, zipfile\nout, src, top = sys.argv[1:4]\n' +
      'with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:\n' +
      '    for d, _, names in os.walk(src):\n' +
      '        for n in names:\n' +
      '            rel = os.path.relpath(os.path.join(d, n), src)\n' +
      '            z.write(os.path.join(d, n), os.path.join(top, rel) if top else rel)\n';
    execFileSync('/usr/bin/python3', ['-c', script, path.join(scratch, name), folder, top]);
    return path.join(scratch, name);
  };
  const pyzip = (name, entries) => {
    // "link:NAME" makes NAME a symbolic link to /etc/passwd.
    const script = 'import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], "w")\n' +
      'for n in sys.argv[2:]:\n' +
      '    if n.startswith("link:"):\n' +
      '        i = zipfile.ZipInfo(n[5:]); i.create_system = 3; i.external_attr = 0o120777 << 16\n' +
      '        z.writestr(i, "/etc/passwd")\n' +
      '    else: z.writestr(n, "x")\nz.close()\n';
    execFileSync('/usr/bin/python3', ['-c', script, path.join(scratch, name), ...entries]);
    return path.join(scratch, name);
  };
  const src = files(path.join(scratch, '2024-05-05'));

  const up = await upload(zip('2024-05-05.zip', path.join(scratch, '2024-05-05'), '2024-05-05'));
  check('upload: zip stored in a new u folder', up && /^u\d+\/2024-05-05\.zip$/.test(up), up);
  const r = await call(a, 'upload_datestring', { file_path: up });
  check('upload_datestring: ok {}', r && r.result === 'ok', r);
  check('upload_datestring: the date folder holds the archive\'s files', exists('2024-05-05') && sameFiles(files(day('2024-05-05')), src));
  const list = await call(a, 'list_files', {});
  check('upload_datestring: listed', list && JSON.stringify(list.content['2024-05-05']) === '[1]', list);

  // A zip of the folder's content (no top folder) works too.
  const flat = await upload(zip('2024-05-08.zip', path.join(scratch, '2024-05-05'), ''));
  const rf = await call(a, 'upload_datestring', { file_path: flat });
  check('upload_datestring: zip without top folder accepted', rf && rf.result === 'ok' && sameFiles(files(day('2024-05-08')), src), rf);

  const before = files(day('2024-06-01'));
  const refused = [
    ['entry leaving the folder', pyzip('2024-05-06.zip', ['LOG01.qdl', '../evil.txt']), '2024-05-06'],
    ['link entry', pyzip('2024-05-09.zip', ['LOG01.qdl', 'link:LOG02.qdl']), '2024-05-09'],
    ['not a date folder', pyzip('2024-05-07.zip', ['photos/a.jpg', 'readme.txt']), '2024-05-07'],
    ['entries beside the date folder', pyzip('2024-05-10.zip', ['2024-05-10/LOG01.qdl', 'LOG02.qdl']), '2024-05-10'],
    ['existing date folder', zip('2024-06-01.zip', path.join(scratch, '2024-05-05'), ''), '2024-06-01'],
  ];
  for (const [what, file, date] of refused) {
    const u = await upload(file);
    const e = await call(a, 'upload_datestring', { file_path: u });
    check(`upload_datestring refused (${what}): error`, e && e.result === 'error', e);
    if (date !== '2024-06-01') check(`upload_datestring refused (${what}): nothing written`, !exists(date));
  }
  check('upload_datestring refused: no file outside', !fs.existsSync(path.join(WORKDIR, 'tmp', 'evil.txt')) &&
    !fs.existsSync(path.join(WORKDIR, 'tmp', 'uploads', 'evil.txt')) && !exists('evil.txt'));
  check('upload_datestring refused: the existing day untouched', sameFiles(files(day('2024-06-01')), before));
}

async function moveAndDelete() {
  const a = clients.a;
  const c = await call(a, 'create_datestring', { datestring: '2024-06-02' });
  check('create_datestring: ok and toast', c && c.result === 'ok' &&
    !!(await waitFor(a, (m) => m.msgs && m.msgs.text === 'New Datestring Created')), c);
  const again = await call(a, 'create_datestring', { datestring: '2024-06-02' });
  check('create_datestring of an existing day: error', again && again.result === 'error', again);

  const mv = await call(a, 'move_logfile', { datestring: '2024-06-01', lognum: 3, datestring_dst: '2024-06-02' });
  check('move_logfile: ok', mv && mv.result === 'ok', mv);
  check('move_logfile: the log moved with a copy of the shared event log',
    ['LOG03.qdl', 'LOG03.mat', 'LOG03/LOG03_out.mat', 'EventLog01.qel'].every((f) => exists('2024-06-02', f)) &&
    !exists('2024-06-01', 'LOG03.qdl') && exists('2024-06-01', 'EventLog01.qel'));
  const d2 = await call(a, 'delete_logfile', { datestring: '2024-06-01', lognum: 2 });
  check('delete_logfile: the shared event log stays with log 1', d2 && d2.result === 'ok' && !exists('2024-06-01', 'LOG02.qdl') &&
    !exists('2024-06-01', 'LOG02') && exists('2024-06-01', 'EventLog01.qel'), d2);
  const d1 = await call(a, 'delete_logfile', { datestring: '2024-06-01', lognum: 1 });
  check('delete_logfile: the last log takes its event log along', d1 && d1.result === 'ok' && !exists('2024-06-01', 'LOG01.qdl') &&
    !exists('2024-06-01', 'EventLog01.qel'), d1);
  const gone = await call(a, 'delete_logfile', { datestring: '2024-06-01', lognum: 1 });
  check('delete_logfile of a missing log: error {}', gone && gone.result === 'error', gone);

  const rn = await call(a, 'rename_datestring', { datestring: '2024-06-02', datestring_new: '2024-06-03' });
  check('rename_datestring: ok', rn && rn.result === 'ok' && exists('2024-06-03', 'LOG03.qdl') && !exists('2024-06-02'), rn);
  const del = await call(a, 'delete_datestring', { datestring: '2024-06-03' });
  check('delete_datestring: ok', del && del.result === 'ok' && !exists('2024-06-03'), del);
}

async function demoDay() {
  const a = clients.a;
  const r = await call(a, 'load_demo_day', {}, 60000);
  check('load_demo_day: ok with the date string', r && r.result === 'ok' && r.content.datestring === '2024-06-01_demo', r);
  check('load_demo_day: two logs, event log and DBC written', ['LOG01.qdl', 'LOG02.qdl', 'EventLog01.qel']
    .every((f) => exists('2024-06-01_demo', f)) && fs.readdirSync(path.join(WORKDIR, 'dbc')).some((f) => f.endsWith('.dbc')) &&
    !exists('truth.json'));
  const again = await call(a, 'load_demo_day', {});
  check('load_demo_day again: error with msg', again && again.result === 'error' && typeof again.content.msg === 'string', again);
  const other = await call(a, 'load_demo_day', { datestring: '2024-02-30_x' });
  check('load_demo_day with an impossible date: error', other && other.result === 'error', other);
}

// A client that leaves while its task runs does not stop it; the next client sees the states.
async function clientLeavesMidTask() {
  const c = await client();
  const out = path.join(day('2024-07-01'), 'LOG02', 'LOG02_out.mat');
  const before = fs.statSync(out).mtimeMs;
  send(c, 'logfile_process', { datestring: '2024-07-01', lognum: [1, 2] });
  await sleep(50);
  c.close();
  const d = await client();
  const seen = await waitFor(d, (m) => m.state && m.state.state_update && m.state.state_update.logfiles &&
    / 2024-07-01#2$/.test(m.state.state_update.logfiles.state), 30000);
  check('client left: the next client sees the task\'s states', !!seen);
  const end = Date.now() + 30000;
  while (Date.now() < end && fs.statSync(out).mtimeMs === before) await sleep(100);
  check('client left: the task went on to the end', fs.statSync(out).mtimeMs > before);
  await waitFor(d, (m) => m.state && m.state.state_update && m.state.state_update.logfiles &&
    m.state.state_update.logfiles.state === 'idle', 10000);
  d.close();
}

// Wrong kinds, sizes and forms: an error with a message, or no answer where the command is not
// complete; the service answers afterwards as before.
async function malformed() {
  const a = clients.a;
  const many = Array.from({ length: 10000 }, (_, i) => i);
  // [command, parameters, text the answer's "msg" holds (null: error without content)]
  const plot = { datestring: '2024-06-04', lognum: 7, group: 'Baro_Altitude', trace_y: 'Altitude' };
  const errors = [
    ['rqst_file_info', { datestring: '2024-06-01', lognum: 'one' }, "'lognum'"],
    ['rqst_file_info', { datestring: '2024-06-01', lognum: true }, "'lognum'"],
    ['rqst_file_info', { datestring: '2024-06-01', lognum: 1.5 }, "'lognum'"],
    ['logfile_convert', { datestring: '2024-06-01', lognum: many }, '10000 log numbers'],
    ['logfile_process', { datestring: '2024-06-01/../..', lognum: 1 }, "'datestring'"],
    ['rqst_content_info', { datestring: '../../etc' }, "'datestring'"],
    ['rqst_content_info', { datestring: 20240601 }, "'datestring'"],
    ['delete_logfile', { datestring: '2024-05-05', lognum: [1] }, "'lognum'"],
    ['move_logfile', { datestring: '2024-05-05', lognum: 1, datestring_dst: 5 }, "'datestring_dst'"],
    ['rename_datestring', { datestring: '2024-05-05', datestring_new: '../x' }, "'datestring_new'"],
    ['write_content', { datestring: '2024-05-05', text: 42 }, "'text'"],
    ['write_content', { datestring: '2024-05-05', lognum: 9, text: 'no such log' }, 'not found'],
    ['process_param_update', { datestring: '2024-05-05', lognum: 1, process_param: 'x' }, "'process_param'"],
    ['list_files', { do_reload: 'yes' }, "'do_reload'"],
    ['rqst_data_plot', { ...plot, sample_count: 'many' }, "'sample_count'"],
    ['rqst_data_plot', { ...plot, sample_count: 1e12 }, "'sample_count'"],
    ['rqst_data_plot', { ...plot, sample_dt: 1e-9 }, "'sample_dt'"],
    ['rqst_data_plot', { ...plot, group: ['Baro_Altitude'] }, "'group'"],
    ['import_logfile', { path: 'u../../..', lognums: [1] }, 'upload folder'],
    ['import_logfile', { path: 'relative/folder', lognums: [1] }, 'absolute'],
    ['import_logfile', { path: '/tmp', lognums: 'all' }, "'lognums'"],
    ['import_logfile', { file_path: ['/etc/passwd'] }, null],
    ['import_logfile', { file_path: [7] }, "'file_path'"],
    ['upload_datestring', { file_path: 'u1/../../2024-01-01.zip' }, 'upload folder'],
    ['upload_datestring', { file_path: '/etc/2024-01-01.zip' }, 'not an uploaded zip'],
    ['upload_logfile', { data: 5, lognum: 3, file_type: 'gpx' }, "'data'"],
    ['export', { type: 'zip', datestring: null }, "'datestring'"],
  ];
  for (const [cmd, params, msg] of errors) {
    const r = await call(a, cmd, params, 5000);
    check(`malformed ${cmd} ${JSON.stringify(params).slice(0, 70)}: error`, r && r.result === 'error' &&
      (msg === null ? r.content === undefined : r.content && String(r.content.msg).includes(msg)), r);
  }
  const ok = await call(a, 'rqst_data_plot', { ...plot, sample_dt: 0.5 });
  check('rqst_data_plot with a spacing: answered', ok && ok.result === 'ok' && ok.content.values_x.length > 100, ok);
  const quiet = [
    ['delete_logfile', { datestring: '2024-05-05' }],
    ['rqst_data_plot', { datestring: '2024-05-05', lognum: 1, group: 'Baro_Altitude' }],
    ['frobnicate', {}],
    ['ping', {}],
    ['export', { type: 'zip' }],
  ];
  for (const [cmd, params] of quiet) check(`incomplete ${cmd}: no answer`, await silent(a, cmd, params));
  a.emit('publish', { logfiles: { cmd: 'list_files' } });
  a.emit('publish', { logfiles: { cmd: { cmd: 5 } } });
  a.emit('publish', { logfiles: null });
  const r = await call(a, 'list_files', {});
  check('malformed: the service still answers', r && r.result === 'ok', r);
  check('malformed: nothing written for them', !exists('2024-05-05', 'LOG09') && exists('2024-05-05', 'LOG01.qdl'));
}

// ---- process run --------------------------------------------------------------------------------

// The pids of the program's worker processes.
function workerPids() {
  const out = [];
  for (const p of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(p)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${p}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (ppid === PID && fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').includes('task-worker')) out.push(Number(p));
    } catch (e) { /* gone meanwhile */ }
  }
  return out;
}

async function workerProcesses() {
  const a = clients.a;
  const from = a.stamped.length;
  const r = await call(a, 'logfile_convert', { datestring: '2024-06-01', lognum: [1, 2, 3] }, 60000);
  check('process variant: convert ok', r && r.result === 'ok' && [1, 2, 3].every((n) => exists('2024-06-01', `LOG0${n}.mat`)), r);
  check('process variant: tasks ran in worker processes',
    fs.readFileSync(path.join(WORKDIR, 'out.txt'), 'utf8').includes('>>> USING MULTIPROCESS'));
  check('process variant: no state report reaches a client without debug', statesSince(a, from).length === 0);

  const t0 = Date.now();
  const id = send(a, 'logfile_convert', { datestring: '2024-08-01', lognum: 1 });
  let pids = [];
  const end = Date.now() + 10000;
  while (!pids.length && Date.now() < end) {
    pids = workerPids();
    if (!pids.length) await sleep(5);
  }
  check('kill: worker process found', pids.length === 1, pids);
  console.log(`worker process ${pids[0]} found ${Date.now() - t0} ms after the command`);
  for (const p of pids) process.kill(p, 'SIGKILL');
  const k = await answer(a, id, 30000);
  check('kill: the command still ends (ok)', k.final && k.final.result === 'ok', k.final);
  check('kill: the task ended in "error"',
    await waitLog(/task_logfile ended in 'error': worker process killed by signal 9/, 5000));
  check('kill: no converted file left', !exists('2024-08-01', 'LOG01.mat'));
  const p = await call(a, 'logfile_process', { datestring: '2024-06-01', lognum: 1 }, 60000);
  check('kill: the service goes on', p && p.result === 'ok' && exists('2024-06-01', 'LOG01', 'LOG01_out.mat'), p);
}

// The program stopped while a worker process converts: the worker and its shared block go too.
async function stopDuringTask() {
  const a = clients.a;
  send(a, 'logfile_convert', { datestring: '2024-08-01', lognum: 1 });
  let pids = [];
  const end = Date.now() + 10000;
  while (!pids.length && Date.now() < end) {
    pids = workerPids();
    if (!pids.length) await sleep(5);
  }
  check('stop: worker process running', pids.length === 1, pids);
  process.kill(PID, 'SIGTERM');
  const alive = (p) => { try { process.kill(p, 0); return true; } catch (e) { return false; } };
  const until = Date.now() + 20000;
  while (alive(PID) && Date.now() < until) await sleep(50);
  await sleep(200);
  check('stop: no worker process left', pids.every((p) => !fs.existsSync(`/proc/${p}`)), pids);
  check('stop: no shared block left', !fs.readdirSync('/dev/shm').some((f) => f.startsWith(`mv_task_${PID}_`)));
}

// ---- run ----------------------------------------------------------------------------------------

const steps = [
  async () => { clients.a = await client(); clients.b = await client(); },
  async () => check('program id known', PID > 0),
  listFiles,
];
if (MULTIPROCESS) steps.push(workerProcesses, stopDuringTask);
else steps.push(importFromFolder, convertAndProcessThree, infoNotesParamsPlot, exportZip, exportsAndGpxUpload,
  importUploadedFiles, uploadDatestring, moveAndDelete,
  demoDay, clientLeavesMidTask, malformed);
steps.push(async () => { clients.a.close(); clients.b.close(); });
run(`logfiles manager (${MULTIPROCESS ? 'process' : 'thread'})`, steps);
