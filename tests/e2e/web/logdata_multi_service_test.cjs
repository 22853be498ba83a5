// End-to-end checks of the per-client multi-logdata service with the npm Socket.IO client, on
// two generated, processed logs of one day whose first drives three laps with known lap times:
// logs loaded side by side (by data start, by clock time against a held one), laps of a track
// with gate A only and manoeuvre segments, the merged structure, the list, chart data and
// values for every held data set (per data set windows, wrong lengths), laps compared by
// distance against the truth (also a third drive with a known loss in one corner), and another
// client's instance kept apart.
// Usage: node logdata_multi_service_test.cjs PORT WORKDIR
// Preparing the working copy (WEB_TEST_PREPARE):
//        node logdata_multi_service_test.cjs --prepare SAMPLEGEN TOOL WORKDIR
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

const DAY = '2024-06-01';
const DAY_LOSS = '2024-06-02';
if (process.argv[2] === '--prepare') {
  const [samplegen, tool, d] = process.argv.slice(3);
  const root = path.join(d, 'logfiles');
  execFileSync(samplegen, ['--out', root, '--logs', '2', '--minutes', '1', '--laps', '3', '--lap-variation', '0.1',
    '--rate-imu', '50', '--seed', '4'], { stdio: 'ignore' });
  fs.renameSync(path.join(root, 'truth.json'), path.join(d, 'truth.json'));
  // Equal laps except a known loss in the first corner of lap 3.
  execFileSync(samplegen, ['--out', root, '--date', DAY_LOSS, '--logs', '1', '--minutes', '1', '--laps', '3',
    '--lap-loss', '3,1.5', '--rate-imu', '50', '--seed', '5'], { stdio: 'ignore' });
  fs.renameSync(path.join(root, 'truth.json'), path.join(d, 'truth_loss.json'));
  for (const [day, n] of [[DAY, '1'], [DAY, '2'], [DAY_LOSS, '1']]) {
    execFileSync(tool, ['convert', root, day, n], { stdio: 'ignore' });
    execFileSync(tool, ['process', root, day, n], { stdio: 'ignore' });
  }
  process.exit(0);
}

const PORT = Number(process.argv[2]);
const WORKDIR = process.argv[3];
const { check, connectClient, waitFor, run } = require('./harness.cjs')(PORT, WORKDIR);
const TRUTH = JSON.parse(fs.readFileSync(path.join(WORKDIR, 'truth.json'), 'utf8')).logs[0];
const LOSS = JSON.parse(fs.readFileSync(path.join(WORKDIR, 'truth_loss.json'), 'utf8')).logs[0];
let sock;
let nextId = 700;

async function call(cmd, params = {}, ms = 20000, on = sock) {
  const id = nextId++;
  on.emit('publish', { logdata_multi: { cmd: { cmd, rqst_id: id, ...params } } });
  const m = await waitFor(on, (d) => d.logdata_multi && d.logdata_multi.result &&
    d.logdata_multi.result.rqst_id === id, ms);
  return m && m.logdata_multi.result;
}
function float64(text) {
  if (typeof text !== 'string' || !text.startsWith('BASE64D')) return null;
  const b = Buffer.from(text.slice(7), 'base64');
  return Array.from(new Float64Array(b.buffer.slice(b.byteOffset, b.byteOffset + b.length)));
}
const near = (a, b, tol) => Math.abs(a - b) <= tol;
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

async function loadLogs() {
  sock = await connectClient({ transports: ['websocket'] });
  let r;
  for (let i = 0; i < 30 && !r; i++) r = await call('list_logdatas', {}, 300);
  check('nothing held at the start', r && r.result === 'ok' && same(r.content, []), r);

  r = await call('load_data_logfile', { datestring: DAY, lognum: 1, sync_type: 'by_data_start', t_shift: 5 });
  check('load by data start: ok', r && r.result === 'ok' && same(r.content, {}), r);
  r = await call('load_data_logfile', { datestring: DAY, lognum: 2, t_shift: 7, name: 'second' });
  check('load with a shift: ok', r && r.result === 'ok', r);
  r = await call('load_data_logfile', { datestring: DAY, lognum: 9 });
  check('a missing log: error {}', r && r.result === 'error' && same(r.content, {}), r);
  r = await call('list_logdatas');
  const list = r && r.content;
  check('list: names and spans in load order', Array.isArray(list) && list.length === 2 &&
    list[0].name === `${DAY} #1` && list[1].name === 'second' && list[0].t_start === 0 && list[0].t_end > 60 &&
    near(list[0].duration, list[0].t_end - list[0].t_start, 1e-9) && list[1].t_start >= 7, list);

  // Clock alignment: the second log against the first (index 0) on the GPS day seconds.
  r = await call('load_data_logfile', { datestring: DAY, lognum: 2, sync_type: 'by_timestamp', sync_to_data: 0 });
  check('load by time stamp: ok', r && r.result === 'ok', r);
  // The logs follow each other: clock minus "Time" must be the same in both once aligned.
  const t2 = (await call('list_logdatas')).content[2].t_start + 10;
  r = await call('rqst_values', { group: 'GPS_Time', trace: 'DaySeconds', values_x: [[20], [t2], [t2]] });
  const v = r && r.content && r.content.data;
  const offset = (k, t) => v[k].values_y[0] - t;
  check('by time stamp: the same clock time at the same "Time"', v && v.length === 3 &&
    Number.isFinite(v[0].values_y[0]) && near(offset(2, t2), offset(0, 20), 0.02) && !near(offset(1, t2), offset(0, 20), 1),
  { v, t2 });
  r = await call('list_logfile_data');
  check('merged structure: the groups of the held logs', r && r.result === 'ok' &&
    ['GPS_Time', 'GPS_Position'].every((g) => Array.isArray(r.content[g]) && r.content[g].includes('Time')), r);
  r = await call('rqst_values', { group: 'GPS_Time', trace: 'DaySeconds', values_x: [[1], [1]] });
  check('values: wrong number of time lists', r && r.result === 'error' &&
    same(r.content, { error: 'values x has incorrect length' }), r);
  r = await call('rqst_values', { group: 'GPS_Time', trace: 'nope', values_x: [[1, 2], [1], [1]], rqst_sub_id: 3 });
  check('values: a missing trace gives nulls', r && r.result === 'ok' && r.content.rqst_sub_id === 3 &&
    same(r.content.data[0], { values_x: [1, 2], values_y: [null, null] }), r);

  const starts = (await call('list_logdatas')).content.map((l, i) => l.t_start + 10 * (i + 1));
  r = await call('rqst_data_plot', { group: 'GPS_Position', trace_y: 'Lat', t_start: starts, sample_count: 50 });
  const d = r && r.content && r.content.data;
  const x0 = d && d.map((s) => (float64(s.values_x) || [])[0]);
  check('chart: one series per data set, each from its own start', d && d.length === 3 &&
    d.every((s, i) => float64(s.values_x).length === 50 && near(x0[i], starts[i], 0.2)), { x0, starts });
  r = await call('rqst_data_plot', { group: 'GPS_Position', trace_y: 'Lat', t_start: [10] });
  check('chart: too few start times is an error', r && r.result === 'error', r);
  r = await call('rqst_data_plot', { group: 'Nope', trace_y: 'Lat' });
  check('chart: a missing group gives empty arrays', r && r.result === 'ok' &&
    r.content.data.every((s) => float64(s.values_y).length === 0), r);
  r = await call('ping', {}, 1000);
  check('"ping" gets no answer', !r);
}

async function trackLaps() {
  let r = await call('clear_data');
  check('clear: ok', r && r.result === 'ok', r);
  r = await call('list_logfile_data');
  check('cleared: nothing held', r && same(r.content, {}), r);
  const track = { name: 'Demo', geo_gate_a: { ...TRUTH.gate_a, heading: 0.0, tolerance_distance: 12.0 } };
  r = await call('load_data_track', { datestring: DAY, lognum: 1, track_path: 'track.json' });
  check('track as a text: error', r && r.result === 'error', r);
  r = await call('load_data_track', { datestring: DAY, lognum: 1, track_path: 5 }, 1500);
  check('track neither text nor map: no answer', !r, r);
  r = await call('load_data_track', { datestring: DAY, lognum: 1, track_path: track });
  check('laps of the track: ok', r && r.result === 'ok', r);
  r = await call('list_logdatas');
  const laps = r && r.content || [];
  check('one data set per lap, named with the log, as long as the true laps',
    laps.length === TRUTH.lap_times.length && laps.every((l, k) => l.name === `Lap#${k} (${DAY}#01)` &&
      near(l.duration, TRUTH.lap_times[k], 0.3)), { laps, truth: TRUTH.lap_times });

  // The same laps as manoeuvre segments of a closed course through gate A.
  r = await call('load_data_maneuver', { datestring: DAY, lognum: 1, maneuver: { maneuver_type: 'roundcourse',
    maneuver_gate_a: [TRUTH.gate_a.latitude, TRUTH.gate_a.longitude] } });
  check('manoeuvre segments: ok', r && r.result === 'ok', r);
  r = await call('list_logdatas');
  const seg = r && r.content ? r.content.slice(laps.length) : [];
  check('manoeuvre segments: Lap#0.. appended after the track laps, as long as the true laps',
    seg.length === TRUTH.lap_times.length && seg.every((l, k) => l.name === `Lap#${k}` && near(l.duration, TRUTH.lap_times[k], 0.3)),
    seg);
  r = await call('load_data_maneuver', { datestring: DAY, lognum: 1, maneuver: {} });
  check('manoeuvre without a type: error {}', r && r.result === 'error' && same(r.content, {}), r);
  r = await call('load_data_maneuver', { datestring: DAY, lognum: 9 });
  check('manoeuvre of a missing log: error {}', r && r.result === 'error' && same(r.content, {}), r);
  // Laps given by their windows on the log's time (as the logfiles manager lists them).
  await call('clear_data');
  const windows = TRUTH.lap_times.map((lt, k) => ({ lap: k + 1, t_start: TRUTH.t_start + TRUTH.line_crossings[k],
    t_end: TRUTH.t_start + TRUTH.line_crossings[k] + lt }));
  r = await call('load_data_laps', { datestring: DAY, lognum: 1, laps: windows });
  check('laps by window: ok, one data set per lap', r && r.result === 'ok' && r.content.count === windows.length, r);
  r = await call('list_logdatas');
  check('laps by window: named with the lap number and the log, each from 0 for its lap time',
    r && r.content.length === windows.length && r.content.every((l, k) => l.name === `Lap#${k + 1} (${DAY}#01)` &&
      l.t_start >= 0 && l.t_start < 0.2 && near(l.t_end, TRUTH.lap_times[k], 0.2)), r && r.content);
  for (const [what, laps] of [['no laps', []], ['an end before the start', [{ lap: 1, t_start: 20, t_end: 10 }]],
    ['a lap without times', [{ lap: 1 }]], ['laps as a text', 'all']]) {
    r = await call('load_data_laps', { datestring: DAY, lognum: 1, laps });
    check(`laps by window: ${what} is refused`, r && r.result === 'error' && r.content.error_msg === 'invalid parameter: laps', r);
  }
  r = await call('load_data_laps', { datestring: DAY, lognum: 1, laps: [{ lap: 1, t_start: 5000, t_end: 5100 }] });
  check('laps by window: a window outside the log is an error', r && r.result === 'error', r);
  r = await call('list_logdatas');
  check('laps by window: refused loads add nothing', r && r.content.length === windows.length, r);

  // Back to the track laps alone.
  await call('clear_data');
  await call('load_data_track', { datestring: DAY, lognum: 1, track_path: track });

  // Distance alignment: delta-time of every lap against the fastest, against the true lap times.
  r = await call('rqst_lap_delta', { step: 5 });
  const c = r && r.content;
  const fastest = TRUTH.lap_times.indexOf(Math.min(...TRUTH.lap_times));
  const deltas = c ? c.data.map((l) => float64(l.values_y)) : [];
  check('lap delta: the fastest lap is the reference, its delta is zero', c && c.reference === fastest &&
    deltas[fastest].every((x) => x === 0), c && { ref: c.reference, fastest });
  check('lap delta: at the line each lap is behind by its lap-time difference (within 0.05 s)',
    deltas.length === TRUTH.lap_times.length && deltas.every((dl, k) =>
      near(dl[dl.length - 1], TRUTH.lap_times[k] - TRUTH.lap_times[fastest], 0.05)),
    deltas.map((dl, k) => [dl[dl.length - 1], TRUTH.lap_times[k] - TRUTH.lap_times[fastest]]));
  const dist = c && float64(c.distance);
  check('lap delta: the grid runs along the reference lap', dist && dist[0] === 0 && near(dist[1], 5, 1e-9) &&
    near(dist[dist.length - 1], c.length, 1e-9) && near(c.length, TRUTH.lap_length_m || c.length, 0.05 * c.length), c && c.length);
  r = await call('rqst_lap_delta', { step: 5, d_start: 200, d_end: 400 });
  const w = r && r.content;
  check('lap delta in a window: starts at zero there', w && float64(w.distance)[0] === 200 &&
    w.data.every((l) => float64(l.values_y)[0] === 0), w);
  r = await call('rqst_data_plot', { group: 'GPS_Position', trace_y: 'Lat', x_axis: 'distance', d_start: 100, d_end: 300,
    sample_count: 40 });
  const s = r && r.content && r.content.data;
  check('chart against distance: x within the distance window', s && s.length === laps.length && s.every((e) => {
    const x = float64(e.values_x);
    return x && x.length === 40 && near(x[0], 100, 3) && near(x[x.length - 1], 300, 3);
  }), r);
}

// A known loss in one corner: where the delta-time rises and what it ends at, against the truth.
async function knownLoss() {
  await call('clear_data');
  const track = { name: 'Demo', geo_gate_a: { ...LOSS.gate_a, heading: 0.0, tolerance_distance: 12.0 } };
  let r = await call('load_data_track', { datestring: DAY_LOSS, lognum: 1, track_path: track });
  check('laps of the drive with a loss: ok', r && r.result === 'ok', r);
  const [lap, ref] = [LOSS.lap_loss.lap - 1, 1];  // the lap with the loss against the clean lap 2
  r = await call('rqst_lap_delta', { reference: ref, step: 1 });
  const c = r && r.content;
  const dist = c && float64(c.distance), dl = c && float64(c.data[lap].values_y);
  const loss = LOSS.lap_times[lap] - LOSS.lap_times[ref];
  check('known loss: the delta at the line is the lap-time difference (within 0.05 s)',
    dl && near(dl[dl.length - 1], loss, 0.05), { end: dl && dl[dl.length - 1], loss });
  const at = (m) => dl[dist.findIndex((x) => x >= m)];
  const half = dl ? dist[dl.findIndex((x) => x >= loss / 2)] : NaN;
  const { corner_start_m: from, recovered_m: to } = LOSS.lap_loss;
  check('known loss: it appears in the corner (within 20 m)', dl && Math.abs(at(from - 20)) < 0.1 * loss &&
    at(to + 20) > 0.9 * loss && half >= from - 20 && half <= to + 20, { half, from, to, before: dl && at(from - 20) });

  // Another client has an instance of its own.
  const other = await connectClient({ transports: ['websocket'] });
  let o;
  for (let i = 0; i < 30 && !o; i++) o = await call('list_logdatas', {}, 300, other);
  check('another client holds nothing of the first', o && o.result === 'ok' && same(o.content, []), o);
  r = await call('list_logdatas');
  check('the first client keeps its laps', r && r.content.length === LOSS.lap_times.length, r);
  other.close();
  sock.close();
}

run('logdata multi service', [loadLogs, trackLaps, knownLoss]);
