// End-to-end checks of the per-client logfile services and the files service against the
// running program (started with --debug, so clients receive every state report), with the npm
// Socket.IO client: the start order of the threads, a generated and converted log selected and
// charted (float32 arrays), values and statistics, two clients with their own services, the end
// of a closed client's services seen in the broadcaster status, the log-folder listing and a
// download through the web server, and commands with parameters of the wrong kind.
// Usage: node logfile_service_test.cjs PORT WORKDIR
//   (NODE_MODULES; SAMPLEGEN and TOOL: the sample generator and morvane-tool)
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const PORT = Number(process.argv[2]);
const WORKDIR = process.argv[3];
const { check, sleep, connectClient, request, waitFor, logText, run } = require('./harness.cjs')(PORT, WORKDIR);

const DAY = '2024-06-01';
const ROOT = path.join(WORKDIR, 'logfiles');
let rqst = 1000;

// Sends a command and resolves with its final result (a "delay" does not count), or undefined.
async function command(sock, topic, cmd, params = {}, ms = 8000) {
  const id = ++rqst;
  sock.emit('publish', { [topic]: { cmd: { cmd, rqst_id: id, ...params } } });
  const m = await waitFor(sock, (d) => d[topic] && d[topic].result && d[topic].result.rqst_id === id &&
    d[topic].result.result !== 'delay', ms);
  return m && m[topic].result;
}
// The same without waiting for an answer; resolves with the request id.
function sendOnly(sock, topic, cmd, params = {}) {
  const id = ++rqst;
  sock.emit('publish', { [topic]: { cmd: { cmd, rqst_id: id, ...params } } });
  return id;
}
const answered = (sock, topic, id) => sock.received.some((d) => d[topic] && d[topic].result && d[topic].result.rqst_id === id);

function float32(text) {
  if (typeof text !== 'string' || !text.startsWith('BASE64F')) return null;
  const b = Buffer.from(text.slice(7), 'base64');
  return new Float32Array(b.buffer, b.byteOffset, b.length / 4);
}

// Subscribers of the broadcaster, from the newest debug report of the state vector.
function subscribers(sock) {
  for (let i = sock.received.length - 1; i >= 0; i--) {
    const u = sock.received[i].state && sock.received[i].state.state_update;
    if (u && u.debug && u.debug.databroad) return Object.keys(u.debug.databroad);
  }
  return [];
}
async function waitSubscribers(sock, pred, ms = 6000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (pred(subscribers(sock))) return true;
    await sleep(100);
  }
  return false;
}
// The logfile instance serving a client, from the instances' state reports.
async function instanceOf(sock, clientId, ms = 6000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    for (let i = sock.received.length - 1; i >= 0; i--) {
      const s = sock.received[i].state && sock.received[i].state.state;
      if (!s || !s.logfile) continue;
      for (const [name, v] of Object.entries(s.logfile))
        if (name.startsWith('logfile_') && v && v.client_id === clientId) return name;
    }
    await sleep(100);
  }
  return undefined;
}

let a, b, group, traces;

async function prepare() {
  execFileSync(process.env.SAMPLEGEN, ['--out', ROOT, '--date', DAY, '--logs', '1', '--minutes', '1'], { stdio: 'ignore' });
  execFileSync(process.env.TOOL, ['convert', ROOT, DAY, '1'], { stdio: 'ignore' });
  check('log converted', fs.existsSync(path.join(ROOT, DAY, 'LOG01.mat')));
  fs.mkdirSync(path.join(WORKDIR, 'log'), { recursive: true });
  fs.writeFileSync(path.join(WORKDIR, 'log', 'run.log'), 'log line\n');
  fs.writeFileSync(path.join(WORKDIR, 'secret.txt'), 'secret');
}

async function startOrder() {
  const order = [...logText().matchAll(/\[main\] Adding Thread (\S+)/g)].map((m) => m[1]);
  const known = ['state_vector', 'device', 'ipc_host', 'desktop', 'files', 'logfileman', 'logfiles_threadman', 'web_server'];
  // --debug adds the broadcaster monitor after "ipc_host"; every other thread is in the start list.
  check('threads added in the start order', order.filter((n) => n !== 'debug_databroad').join() === known.join(), order);
  check('no module of the start list is missing', !/is not part of this build - thread/.test(logText()));
}

async function selectAndChart() {
  a = await connectClient({ transports: ['websocket'] });
  b = await connectClient({ transports: ['websocket'] });
  check('two clients get two logfile instances',
    await waitSubscribers(a, (s) => s.filter((n) => /^logfile_\d+$/.test(n)).length === 2), subscribers(a));

  let r = await command(a, 'logfile', 'select_logfile', { datestring: DAY, lognum: 1 });
  check('select_logfile ok with the info record', r && r.result === 'ok' && r.content.lognum === 1 &&
    r.content.is_converted === true, r);
  r = await command(a, 'logfile', 'list_logfile_data');
  check('list_logfile_data ok', r && r.result === 'ok' && typeof r.content.logdata === 'object', r);
  // The group with the most traces that has a time trace, and two of its other traces.
  const groups = Object.entries(r.content.logdata).filter(([, t]) => t.includes('Time') && t.length >= 3);
  groups.sort((x, y) => y[1].length - x[1].length);
  [group, traces] = [groups[0][0], groups[0][1].filter((t) => t !== 'Time').slice(0, 2)];

  r = await command(a, 'logfile', 'rqst_data_plot', { group, trace_y: traces[0], sample_count: 500 });
  const x = r && float32(r.content.values_x), y = r && float32(r.content.values_y);
  check('rqst_data_plot answers two BASE64F arrays of 500', x && y && x.length === 500 && y.length === 500,
    r && { x: String(r.content.values_x).slice(0, 20), y: String(r.content.values_y).slice(0, 20) });
  check('chart x runs forward', x && x[499] > x[0]);
  r = await command(a, 'logfile', 'rqst_data_plot', { group, trace_y: traces, sample_count: 300, t_start: x[10], t_end: x[400] });
  check('list of y traces: a list of arrays', r && Array.isArray(r.content.values_y) && r.content.values_y.length === 2 &&
    r.content.values_y.every((v) => float32(v).length === 300) && Math.abs(float32(r.content.values_x)[0] - x[10]) < 1e-3, r);

  r = await command(a, 'logfile', 'rqst_stats', { group, trace: traces[0] });
  check('rqst_stats ok', r && r.result === 'ok' && r.content.group === group && r.content.len > 500 &&
    'max' in r.content && 'value_first' in r.content, r);
  const t = [x[1], null, x[2]];
  r = await command(a, 'logfile', 'rqst_values', { group, trace: traces[0], values_x: t });
  check('rqst_values: null for a value that is not a number', r && r.result === 'ok' && r.content.values_y.length === 3 &&
    r.content.values_y[1] === null && typeof r.content.values_y[0] === 'number' &&
    JSON.stringify(r.content.values_x) === JSON.stringify(t), r);
}

async function clientsApart() {
  // B has nothing selected; A's instance has. B's chart request reaches B's instance only,
  // which answers nothing before a selection: if A's had taken it, B would get an answer.
  const id = sendOnly(b, 'logfile', 'rqst_data_plot', { group, trace_y: traces[0], sample_count: 10 });
  await sleep(800);
  check('a command of B never reaches A\'s instance', !answered(b, 'logfile', id) && !answered(a, 'logfile', id));
  const r = await command(b, 'logfile', 'select_logfile', { datestring: DAY, lognum: 1 });
  check('B selects in its own instance', r && r.result === 'ok');
  check('B\'s result goes to B only', !answered(a, 'logfile', rqst));

  const instA = await instanceOf(b, a.id), instB = await instanceOf(b, b.id);
  check('each client has its own instance', instA && instB && instA !== instB, [instA, instB]);
  a.close();
  check('closing A ends A\'s instance', await waitSubscribers(b, (s) => !s.includes(instA) && s.length > 0), subscribers(b));
  check('B\'s instance stays', subscribers(b).includes(instB) &&
    subscribers(b).filter((n) => /^logfile_\d+$/.test(n)).length === 1, subscribers(b));
  const again = await command(b, 'logfile', 'rqst_stats', { group, trace: traces[0] });
  check('B is still served', again && again.result === 'ok');
}

async function files() {
  let r = await command(b, 'files', 'list');
  check('files list: the log folder', r && r.result === 'ok' && Array.isArray(r.content) &&
    r.content.some((f) => f.filename === 'run.log' && f.size === 9 && f.date > 1.6e9), r);
  r = await command(b, 'files', 'rqst_download', { file_path: '../secret.txt' });
  check('download outside the log folder refused', r && r.result === 'error' &&
    JSON.stringify(r.content) === JSON.stringify({ msg: 'no Access Rights' }), r);
  r = await command(b, 'files', 'rqst_download', { file_path: 'run.log' });
  check('download handed to the web server', r && r.result === 'ok' && /^d\d{4,5}\/run\.log$/.test(r.content.file_path), r);
  if (r && r.content) {
    const got = await request({ target: `/download/${r.content.file_path}` });
    check('the web server serves the download', got.status === 200 && got.body === 'log line\n', got);
  }
}

async function wrongKinds() {
  const cases = [
    ['logfile', 'select_logfile', { datestring: DAY, lognum: '1' }],
    ['logfile', 'select_logfile', { datestring: '2024/06/01', lognum: 1 }],
    ['logfile', 'select_logfile', { datestring: ['x'], lognum: 1 }],
    ['logfile', 'rqst_data_plot', { group, trace_y: traces[0], sample_count: 'many' }],
    ['logfile', 'rqst_data_plot', { group, trace_y: [1, 2] }],
    ['logfile', 'rqst_values', { group, trace: traces[0], values_x: 'abc' }],
    ['files', 'rqst_download', { file_path: 5 }],
  ];
  // A selection of a log that is not there drops the selected one: select again before the chart cases.
  for (const [topic, cmd, params] of cases) {
    if (cmd !== 'select_logfile' && topic === 'logfile') await command(b, 'logfile', 'select_logfile', { datestring: DAY, lognum: 1 });
    const r = await command(b, topic, cmd, params);
    check(`${cmd} ${JSON.stringify(params).slice(0, 60)}: error`, r && r.result === 'error', r);
  }
  await command(b, 'logfile', 'select_logfile', { datestring: DAY, lognum: 1 });
  const many = Array.from({ length: 100000 }, (_, i) => i * 1e-3);
  const r = await command(b, 'logfile', 'rqst_values', { group, trace: traces[0], values_x: many }, 20000);
  check('a long list of times is answered whole', r && r.result === 'ok' && r.content.values_y.length === many.length);
  const s = await command(b, 'logfile', 'rqst_stats', { group, trace: traces[0] });
  check('service alive after the wrong commands', s && s.result === 'ok');
  b.close();
}

run('logfile services', [prepare, startOrder, selectAndChart, clientsApart, files, wrongKinds]);
