// End-to-end checks of the per-client logdata service against the running program, with the npm
// Socket.IO client: a generated, converted and processed log loaded (also from another root and
// as the day's event log), its structure, whole traces, chart data in the three sample modes
// (float64 arrays, windows, limits, peaks kept by the min/max reduction), values at given
// times, statistics, data sets sent by the browser (twice under one group name), every editing
// function, formulas outside the grammar refused, files loaded by their extension, another
// client's instance kept apart, and commands with parameters of the wrong kind.
// Usage: node logdata_service_test.cjs PORT WORKDIR
//   (NODE_MODULES; SAMPLEGEN and TOOL: the sample generator and morvane-tool)
'use strict';

const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const PORT = Number(process.argv[2]);
const WORKDIR = process.argv[3];
const { check, sleep, connectClient, waitFor, run } = require('./harness.cjs')(PORT, WORKDIR);

const DAY = '2024-06-01';
const DAY2 = '2024-07-02';
const ROOT = path.join(WORKDIR, 'logfiles');
const ROOT2 = path.join(WORKDIR, 'other_root');
const SYNTAX = "invalid function syntax '";
let rqst = 5000;

// Sends a command and resolves with its final result ("delay" results are collected in
// result.delays), or undefined after the wait.
async function command(sock, cmd, params = {}, ms = 8000) {
  const id = ++rqst;
  sock.emit('publish', { logdata: { cmd: { cmd, rqst_id: id, ...params } } });
  const m = await waitFor(sock, (d) => d.logdata && d.logdata.result && d.logdata.result.rqst_id === id &&
    !['delay', 'partial'].includes(d.logdata.result.result), ms);
  if (!m) return undefined;
  const delays = sock.received.filter((d) => d.logdata && d.logdata.result && d.logdata.result.rqst_id === id &&
    d.logdata.result.result === 'delay');
  return { ...m.logdata.result, delays: delays.map((d) => d.logdata.result.content) };
}

function float64(text) {
  if (typeof text !== 'string' || !text.startsWith('BASE64D')) return null;
  const b = Buffer.from(text.slice(7), 'base64');
  return Array.from(new Float64Array(b.buffer.slice(b.byteOffset, b.byteOffset + b.length)));
}
// A whole trace comes in its own element type: 64-bit or 32-bit floats or 64-bit integers.
function numbers(text) {
  if (typeof text !== 'string') return null;
  const kinds = { BASE64D: Float64Array, BASE64F: Float32Array, BASE64L: BigInt64Array };
  const Kind = kinds[text.slice(0, 7)];
  if (!Kind) return null;
  const b = Buffer.from(text.slice(7), 'base64');
  return Array.from(new Kind(b.buffer.slice(b.byteOffset, b.byteOffset + b.length)), Number);
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
const near = (a, b, tol = 1e-9) => a.length === b.length && a.every((v, i) => Math.abs(v - b[i]) <= tol);

let a, group, traces, structure, whole;

async function prepare() {
  for (const [root, day] of [[ROOT, DAY], [ROOT2, DAY2]]) {
    execFileSync(process.env.SAMPLEGEN, ['--out', root, '--date', day, '--logs', '1', '--minutes', '1'], { stdio: 'ignore' });
    execFileSync(process.env.TOOL, ['convert', root, day, '1'], { stdio: 'ignore' });
  }
  execFileSync(process.env.TOOL, ['process', ROOT, DAY, '1'], { stdio: 'ignore' });
  check('log converted and processed', fs.existsSync(path.join(ROOT, DAY, 'LOG01.mat')) &&
    fs.existsSync(path.join(ROOT, DAY, 'LOG01', 'LOG01_out.mat')));
  fs.writeFileSync(path.join(WORKDIR, 'notes.txt'), 'not a data set\n');
  // A data-history database: epoch seconds as "Time", 0.5 s apart.
  execFileSync('sqlite3', [path.join(WORKDIR, 'history.db'),
    'CREATE TABLE DATA_HIST (timestamp INTEGER PRIMARY KEY, lat INTEGER, lon INTEGER, alt INTEGER, head INTEGER, ' +
    'vel INTEGER, roll INTEGER, pitch INTEGER, yaw INTEGER);' +
    'INSERT INTO DATA_HIST VALUES (1718000000000, 500000000, 80000000, 12300, 0, 2400, 0, 0, 0),' +
    '(1718000000500, 500000100, 80000000, 12300, 0, 2500, 0, 0, 0),' +
    '(1718000001000, 500000200, 80000000, 12300, 0, 2600, 0, 0, 0);']);
}

async function loadLog() {
  a = await connectClient({ transports: ['websocket'] });
  // The service subscribes a moment after the connect: the first command is repeated until
  // it is answered.
  let r;
  for (let i = 0; i < 30 && !r; i++) r = await command(a, 'list_logfile_data', {}, 300);
  check('an empty data set at the start', r && r.result === 'ok' && same(r.content, {}), r);

  r = await command(a, 'load_data_logfile', { datestring: DAY, lognum: 1 });
  check('load_data_logfile: ok with the structure', r && r.result === 'ok' && Object.keys(r.content).length > 3, r);
  structure = r && r.content;
  // The group with the most samples among those with a time trace and two other traces.
  let most = 0;
  for (const [g, t] of Object.entries(structure)) {
    if (!t.includes('Time') || t.length < 3) continue;
    const n = (await command(a, 'rqst_stats', { group: g, trace: 'Time' })).content.len;
    if (n > most) [most, group, traces] = [n, g, t.filter((x) => x !== 'Time').slice(0, 2)];
  }
  r = await command(a, 'list_logfile_data');
  check('list_logfile_data: the same structure', r && r.result === 'ok' && same(r.content, structure));

  // A log loaded in two steps ("first_groups"): "partial" with those groups alone, then "ok"
  // with exactly what the plain load gives, the same samples included.
  const plain = await command(a, 'load_data_logfile', { datestring: DAY, lognum: 1, use_processed: true });
  const plainSpeed = plain && (await command(a, 'rqst_data', { group: 'Gyroscope', trace: 'GyroX' })).content.data.values;
  const id = rqst + 1;
  r = await command(a, 'load_data_logfile', { datestring: DAY, lognum: 1, use_processed: true, first_groups: ['GPS_Position', 'Gyroscope', 'NoSuchGroup'] });
  const partial = a.received.find((d) => d.logdata && d.logdata.result && d.logdata.result.rqst_id === id && d.logdata.result.result === 'partial');
  check('first_groups: a partial answer with those groups of the log first', partial &&
    same(Object.keys(partial.logdata.result.content).sort(), ['GPS_Position', 'Gyroscope']), partial && partial.logdata.result);
  check('first_groups: then ok with the whole data set, as the plain load', r && r.result === 'ok' && plain && same(r.content, plain.content),
    { r: r && Object.keys(r.content), plain: plain && Object.keys(plain.content) });
  check('first_groups: progress in between, as fractions 0..1', r && r.delays.length > 0 && r.delays.every((d) => d.progress >= 0 && d.progress <= 1), r && r.delays);
  const again = await command(a, 'rqst_data', { group: 'Gyroscope', trace: 'GyroX' });
  check('first_groups: the same samples as the plain load', again && plainSpeed && again.content.data.values === plainSpeed);

  r = await command(a, 'load_data_logfile', { datestring: DAY, lognum: 1, use_processed: true, load_event: true, load_can: true });
  check('the processed data set differs from the converted one', r && r.result === 'ok' && !same(r.content, structure), r);
  r = await command(a, 'load_data_logfile', { datestring: DAY, lognum: 7 });
  check('a log that does not exist: error {}', r && r.result === 'error' && same(r.content, {}), r);
  r = await command(a, 'load_data_logfile', { datestring: DAY2, lognum: 1 });
  check('a log of another root is not in the configured one', r && r.result === 'error', r);
  r = await command(a, 'load_data_logfile', { datestring: DAY2, lognum: 1, path_logfiles: ROOT2 });
  check('"path_logfiles" loads from that root', r && r.result === 'ok' && Object.keys(r.content).length > 3, r);
  r = await command(a, 'load_data_logfile', { datestring: DAY, eventlognum: 1 });
  check('the day\'s event log', r && r.result === 'ok' && Object.keys(r.content).length > 0 &&
    Object.values(r.content).every((t) => t.includes('Time')), r);
  r = await command(a, 'load_data_logfile', { datestring: DAY, eventlognum: 9 });
  check('a missing event log: error {}', r && r.result === 'error' && same(r.content, {}), r);
  r = await command(a, 'load_data_logfile', { datestring: '../..', lognum: 1 });
  check('a date string that is no folder name: error', r && r.result === 'error', r);
  r = await command(a, 'load_data_logfile', { datestring: DAY, lognum: 1 });
  check('loaded again', r && r.result === 'ok' && same(r.content, structure));
}

async function tracesAndCharts() {
  let r = await command(a, 'rqst_data', { group, trace: traces[0], rqst_sub_id: 'sub-7' });
  whole = r && numbers(r.content.data.values);
  check('rqst_data: the whole trace as an array', r && r.result === 'ok' && r.content.rqst_sub_id === 'sub-7' &&
    r.content.group === group && r.content.trace === traces[0] && whole && whole.length > 1000,
  r && { ...r.content, data: String(r.content.data.values).slice(0, 20) });
  r = await command(a, 'rqst_data', { group, trace: 'nope' });
  check('rqst_data of a missing trace: values null', r && r.result === 'ok' && r.content.data.values === null &&
    r.content.rqst_sub_id === null, r);
  const time = numbers((await command(a, 'rqst_data', { group, trace: 'Time' })).content.data.values);

  r = await command(a, 'rqst_data_plot', { group, trace_y: traces[0], sample_count: 500 });
  let x = r && float64(r.content.data.values_x), y = r && float64(r.content.data.values_y);
  check('chart: two float64 arrays of 500 in nearest mode', x && y && x.length === 500 && y.length === 500 &&
    r.content.group === group && r.content.group_y === group && r.content.trace_x === 'Time' && r.content.trace_y === traces[0], r);
  // Nearest mode delivers real samples: each y is the trace's value at the sample of that time.
  const sampleAt = (t) => whole[time.indexOf(t)];
  check('nearest mode gives samples of the trace', x && x.every((t, i) => time.includes(t) && sampleAt(t) === y[i]));

  r = await command(a, 'rqst_data_plot', { group, trace_y: traces, sample_count: 300, sample_mode: 1,
    t_start: time[100], t_end: time[1500] });
  x = r && float64(r.content.data.values_x);
  check('a window, interpolated, for a list of traces', x && x.length === 300 && x[0] === time[100] &&
    Math.abs(x[299] - time[1500]) < 1e-9 && Array.isArray(r.content.data.values_y) &&
    r.content.data.values_y.every((v) => float64(v).length === 300), r && r.content.trace_y);

  r = await command(a, 'rqst_data_plot', { group, trace_y: traces[0], sample_count: 99, sample_mode: 2 });
  y = r && float64(r.content.data.values_y);
  const finite = whole.filter(Number.isFinite);
  check('min/max reduction: at most 99 points, peaks kept', y && y.length <= 99 && y.length >= 33 &&
    Math.max(...y) === Math.max(...finite) && Math.min(...y) === Math.min(...finite), y && y.length);

  r = await command(a, 'rqst_data_plot', { group, trace_y: traces[0], sample_count_limit: whole.length + 10 });
  check('a limit above the sample count: the samples unchanged', r && same(float64(r.content.data.values_y), whole));

  r = await command(a, 'rqst_data_plot', { group: 'nope', trace_y: traces[0] });
  check('chart of a missing group: the error message', r && r.result === 'error' &&
    same(r.content, { msg: 'Group or Time Trace not found' }), r);
  r = await command(a, 'load_data_direct', { data: { NoTime: { v: [1, 2, 3] } } });
  r = await command(a, 'rqst_data_plot', { group: 'NoTime', trace_y: 'v' });
  check('chart of a group without "Time": the error message', r && r.result === 'error' &&
    same(r.content, { msg: 'Group or Time Trace not found' }), r);
  await sleep(300);
  check('one answer per chart request', a.received.filter((d) => d.logdata && d.logdata.result &&
    d.logdata.result.rqst_id === rqst).length === 1);
}

async function valuesAndStats() {
  const time = numbers((await command(a, 'rqst_data', { group, trace: 'Time' })).content.data.values);
  const t = [time[10], (time[20] + time[21]) / 2, time[30]];
  let r = await command(a, 'rqst_values', { group, trace: traces[0], values_x: t });
  const v = r && float64(r.content.data.values_y);
  check('rqst_values: float64 values at the times', v && v.length === 3 && v[0] === whole[10] && v[2] === whole[30] &&
    same(r.content.data.values_x, t) && r.content.trace_x === 'Time' && r.content.trace_y === traces[0], r);
  check('interpolating by default', v && Math.abs(v[1] - (whole[20] + whole[21]) / 2) < 1e-9, v);
  r = await command(a, 'rqst_values', { group, trace: traces, values_x: t, sample_mode: 0 });
  check('a list of traces, nearest: a list of arrays', r && Array.isArray(r.content.data.values_y) &&
    r.content.data.values_y.length === 2 && float64(r.content.data.values_y[0])[1] === whole[20], r);
  r = await command(a, 'rqst_values', { group, trace: [traces[0], 'nope'], values_x: t });
  check('rqst_values with a missing trace: error {}', r && r.result === 'error' && same(r.content, {}), r);

  r = await command(a, 'rqst_stats', { group, trace: traces[0] });
  check('trace statistics', r && r.result === 'ok' && r.content.group === group && r.content.trace === traces[0] &&
    r.content.len === whole.length && r.content.value_first === whole[0], r);
  r = await command(a, 'rqst_stats', { group });
  check('group statistics', r && r.result === 'ok' && r.content.len === structure[group].length && r.content.trace === null, r);
  r = await command(a, 'rqst_stats');
  check('data-set statistics', r && r.result === 'ok' && Array.isArray(r.content.groups) && 'duration' in r.content, r);
  r = await command(a, 'rqst_stats', { trace: traces[0] });
  check('a trace without a group: no statistics', r && r.result === 'error' &&
    same(r.content, { group: null, trace: traces[0] }), r);
}

async function directData() {
  let r = await command(a, 'clear_data');
  check('clear_data: ok {}', r && r.result === 'ok' && same(r.content, {}), r);
  r = await command(a, 'rqst_stats');
  check('statistics of an empty data set: error with nulls', r && r.result === 'error' &&
    same(r.content, { group: null, trace: null }), r);
  const G = { Time: [0, 1, 2, 3], A: [1, 2, 3, 4], B: [2, 2, 2, 2] };
  r = await command(a, 'load_data_direct', { data: { G } });
  check('load_data_direct: the structure', r && r.result === 'ok' && same(r.content, { G: ['Time', 'A', 'B'] }), r);
  r = await command(a, 'load_data_direct', { data: { G } });
  check('the same group sent twice: G_1 and G_2', r && r.result === 'ok' &&
    same(Object.keys(r.content).sort(), ['G_1', 'G_2']), r);
  const bad = [{ G: { A: [1, 2], B: [1] } }, { G: [1, 2] }, { G: { A: [1, {}] } }, 'text'];
  for (const data of bad) {
    r = await command(a, 'load_data_direct', { data });
    check(`load_data_direct ${JSON.stringify(data)}: error`, r && r.result === 'error', r);
  }
  r = await command(a, 'list_logfile_data');
  check('refused data sets add nothing', r && same(Object.keys(r.content).sort(), ['G_1', 'G_2']), r);
}

async function editing() {
  const G = { Time: [0, 1, 2, 3], A: [1, 2, 3, 4], B: [2, 2, 2, 2], T: ['a', 'b', 'c', 'd'] };
  const H = { Time: [0.5, 1.5] };
  const values = async (g, t) => {
    const r = await command(a, 'rqst_data', { group: g, trace: t });
    return r && r.content.data.values === null ? null : r && float64(r.content.data.values);
  };
  // [data function parameters, group and trace to read afterwards, the values wanted (null: gone)]
  const cases = [
    [{ data_func: 'trace_scale', group: 'G', trace: 'A', value_scale: 2 }, 'G', 'A', [2, 4, 6, 8]],
    [{ data_func: 'trace_scale', group: 'G', trace: 'A', value_offset: 1, trace_res: 'S' }, 'G', 'S', [2, 3, 4, 5]],
    [{ data_func: 'trace_apply_func', group: 'G', trace: ['A', 'B'], func_str: 'x*y', trace_res: 'P' }, 'G', 'P', [2, 4, 6, 8]],
    [{ data_func: 'trace_apply_func', group: 'G', trace: 'A', func_str: 'log10(10**x) + sqrt(4) * -1', trace_res: 'F' }, 'G', 'F', [-1, 0, 1, 2]],
    [{ data_func: 'trace_add', group: 'G', trace_1: 'A', trace_2: 'B' }, 'G', 'A', [3, 4, 5, 6]],
    [{ data_func: 'trace_sub', group: 'G', trace_1: 'A', trace_2: 'B', trace_res: 'D' }, 'G', 'D', [-1, 0, 1, 2]],
    [{ data_func: 'trace_delta', group: 'G', trace: 'A', trace_res: 'dA' }, 'G', 'dA', [0, 1, 1, 1]],
    [{ data_func: 'trace_derive', group: 'G', trace: 'A', trace_res: 'vA' }, 'G', 'vA', [0, 1, 1, 1]],
    [{ data_func: 'trace_integrate', group: 'G', trace: 'B', trace_res: 'iB' }, 'G', 'iB', [0, 2, 4, 6]],
    [{ data_func: 'trace_smooth', group: 'G', trace: 'B', i_range: 3, iteration: 2 }, 'G', 'B', [2, 2, 2, 2]],
    [{ data_func: 'trace_low_pass', group: 'G', trace: 'B', freq_cutoff: 2, trace_res: 'lB' }, 'G', 'lB', [2, 2, 2, 2]],
    [{ data_func: 'trace_resample', group: 'G', trace: 'A', group_res: 'H', trace_res: 'rA' }, 'H', 'rA', [1.5, 2.5]],
    [{ data_func: 'trace_copy', group: 'G', trace: 'A', trace_res: 'B' }, 'G', 'B', [1, 2, 3, 4]],
    [{ data_func: 'trace_rename', group: 'G', trace: 'A', trace_res: 'Z' }, 'G', 'Z', [1, 2, 3, 4]],
    [{ data_func: 'trace_rename', group: 'G', trace: 'A', trace_res: 'Z' }, 'G', 'A', null],
    [{ data_func: 'trace_delete', group: 'G', trace: 'T' }, 'G', 'T', null],
  ];
  for (const [params, g, t, want] of cases) {
    await command(a, 'clear_data');
    await command(a, 'load_data_direct', { data: { G, H } });
    const r = await command(a, 'modify_data', params);
    const got = await values(g, t);
    check(`modify_data ${JSON.stringify(params)}`, r && r.result === 'ok' && r.content.data_structure[g] &&
      (want === null ? got === null && !r.content.data_structure[g].includes(t) : got && near(got, want)), { r, got });
  }

  // Formulas outside the grammar and other refusals: the error text, and nothing changed.
  await command(a, 'clear_data');
  await command(a, 'load_data_direct', { data: { G, H } });
  const refused = [
    ['system(x)', "function 'system' is not allowed"],
    ["__import__('os').system('ls')", "function '__import__' is not allowed"],
    ['x.__class__', "unexpected '.'"],
    ['x; y', "unexpected ';'"],
    ["open('/etc/passwd')", "function 'open' is not allowed"],
    ['lambda: 1', "name 'lambda' is not allowed"],
    ['exp(x)', "function 'exp' is not allowed"],
    ['x ' + '+ x '.repeat(2500), 'formula too long'],
    ['('.repeat(200) + 'x' + ')'.repeat(200), 'formula nested too deeply'],
    ['-'.repeat(500) + 'x', 'formula nested too deeply'],
    ['x * 2 +', 'unexpected end of formula'],
    ['1 / (x - 3)', 'division by zero at sample 2'],
  ];
  for (const [func_str, detail] of refused) {
    const r = await command(a, 'modify_data', { data_func: 'trace_apply_func', group: 'G', trace: 'A', func_str, trace_res: 'Q' });
    check(`formula ${func_str.slice(0, 40)} refused`, r && r.result === 'error' &&
      r.content.error_msg.startsWith(SYNTAX + detail) && r.content.error_msg.endsWith("'"), r && r.content);
  }
  let r = await command(a, 'modify_data', { data_func: 'trace_apply_func', group: 'G', trace: 'A', func_str: 'x + 1' });
  check('a formula without "trace_res": refused', r && r.result === 'error' && r.content.error_msg.startsWith(SYNTAX), r);
  const params = [
    { data_func: 'trace_explode', group: 'G', trace: 'A' },
    { group: 'G', trace: 'A' },
    { data_func: 'trace_rename', group: 'G', trace: 'A' },
    { data_func: 'trace_low_pass', group: 'G', trace: 'A' },
    { data_func: 'trace_scale', group: 'G', trace: 'A', value_scale: 'twice' },
    { data_func: 'trace_add', group: 'G', trace_1: 'A' },
  ];
  for (const p of params) {
    r = await command(a, 'modify_data', p);
    check(`modify_data ${JSON.stringify(p)}: incorrect parameter`, r && r.result === 'error' &&
      same(r.content, { error_msg: 'unknown cmd or incorrect parameter' }), r);
  }
  r = await command(a, 'modify_data', { data_func: 'trace_delete', group: 'Nope', trace: 'A' });
  check('a data function on a missing group: error', r && r.result === 'error' && /not found/.test(r.content.error_msg), r);
  r = await command(a, 'list_logfile_data');
  check('the refusals changed nothing', r && same(r.content, { G: ['Time', 'A', 'B', 'T'], H: ['Time'] }), r);
  r = await command(a, 'rqst_data', { group: 'G', trace: 'A' });
  check('the trace is unchanged', r && same(float64(r.content.data.values), [1, 2, 3, 4]), r);
}

async function files() {
  let r = await command(a, 'load_data_filepath', { file_path: path.join(ROOT, DAY, 'LOG01.mat') });
  check('a .mat file', r && r.result === 'ok' && same(r.content, structure), r);
  r = await command(a, 'load_data_filepath', { file_path: path.join(ROOT, DAY, 'LOG01.qdl') }, 20000);
  check('a raw .qdl file with progress', r && r.result === 'ok' && Object.keys(r.content).length > 3 &&
    r.delays.length >= 1 && r.delays.every((d) => d.progress >= 0 && d.progress <= 1), r && r.delays);
  r = await command(a, 'load_data_filepath', { file_path: path.join(ROOT, DAY, 'EventLog01.qel') });
  check('a .qel file', r && r.result === 'ok' && Object.keys(r.content).length > 0, r);
  r = await command(a, 'load_data_filepath', { file_path: path.join(WORKDIR, 'missing.mat') });
  check('a missing file', r && r.result === 'error' && same(r.content, { error_msg: 'File not found' }), r);
  r = await command(a, 'load_data_filepath', { file_path: path.join(WORKDIR, 'notes.txt') });
  check('a .txt file: not supported', r && r.result === 'error' && same(r.content, { error_msg: 'File type not supported' }), r);
  r = await command(a, 'load_data_filepath', { file_path: path.join(WORKDIR, 'history.db'), device_id: 0 });
  check('a .db file', r && r.result === 'ok' && r.content.Data_History && r.content.Data_History.includes('vel'), r);
  // Epoch seconds keep their half seconds in the chart (a 32-bit float steps by 128 s there).
  r = await command(a, 'rqst_data_plot', { group: 'Data_History', trace_y: 'vel' });
  check('chart x as exact epoch seconds', r && same(float64(r.content.data.values_x), [1718000000, 1718000000.5, 1718000001]) &&
    same(float64(r.content.data.values_y), [24, 25, 26]), r && r.content);
}

async function clientsApart() {
  const b = await connectClient({ transports: ['websocket'] });
  let r;
  for (let i = 0; i < 30 && !r; i++) r = await command(b, 'list_logfile_data', {}, 300);
  check('a second client has its own empty data set', r && r.result === 'ok' && same(r.content, {}), r);
  check('its answer reaches it alone', !a.received.some((d) => d.logdata && d.logdata.result && d.logdata.result.rqst_id === rqst));
  b.close();
}

async function wrongKinds() {
  const cases = [
    ['load_data_logfile', { datestring: DAY, lognum: '1' }],
    ['load_data_logfile', { datestring: 5, lognum: 1 }],
    ['load_data_logfile', { datestring: DAY }],
    ['load_data_direct', {}],
    ['rqst_data', { group: 5, trace: 'A' }],
    ['rqst_data_plot', { group, trace_y: traces[0], sample_count: 'many' }],
    ['rqst_data_plot', { group, trace_y: traces[0], sample_mode: 4 }],
    ['rqst_data_plot', { group, trace_y: [1, 2] }],
    ['rqst_data_plot', { group, trace_y: traces[0], sample_dt: -1 }],
    ['rqst_values', { group, trace: traces[0], values_x: 'abc' }],
    ['rqst_values', { group, trace: traces[0] }],
    ['rqst_stats', { group: ['x'] }],
    ['load_data_filepath', { file_path: ['x'] }],
  ];
  await command(a, 'load_data_logfile', { datestring: DAY, lognum: 1 });
  for (const [cmd, params] of cases) {
    const r = await command(a, cmd, params);
    check(`${cmd} ${JSON.stringify(params).slice(0, 60)}: error`, r && r.result === 'error', r);
  }
  const r = await command(a, 'ping', {}, 1000);
  check('"ping" gets no answer', r === undefined || r.result === undefined);
  const s = await command(a, 'rqst_stats', { group, trace: traces[0] });
  check('service alive after the wrong commands', s && s.result === 'ok');
  a.close();
}

run('logdata service', [prepare, loadLog, tracesAndCharts, valuesAndStats, directData, editing, files, clientsApart, wrongKinds]);
