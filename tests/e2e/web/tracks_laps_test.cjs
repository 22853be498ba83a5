// End-to-end checks of the track and lap commands of the logfiles manager ("tracks_list",
// "track_save", "track_delete", "log_laps") on a generated, processed circuit drive with known
// lap and sector times, with the npm Socket.IO client.
//
// Usage: node tracks_laps_test.cjs PORT WORKDIR   (NODE_MODULES: folder holding socket.io-client)
// Preparing the working copy (WEB_TEST_PREPARE):
//        node tracks_laps_test.cjs --prepare SAMPLEGEN TOOL WORKDIR
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');

if (process.argv[2] === '--prepare') {
  const [samplegen, tool, d] = process.argv.slice(3);
  const root = path.join(d, 'logfiles');
  execFileSync(samplegen, ['--out', root, '--logs', '1', '--minutes', '1', '--laps', '3', '--lap-variation', '0.1',
    '--rate-imu', '50', '--seed', '4', '--dbc-dir', path.join(d, 'dbc')], { stdio: 'ignore' });
  fs.renameSync(path.join(root, 'truth.json'), path.join(d, 'truth.json'));
  execFileSync(tool, ['convert', root, '2024-06-01', '1'], { stdio: 'ignore' });
  execFileSync(tool, ['process', root, '2024-06-01', '1'], { stdio: 'ignore' });
  process.exit(0);
}

const PORT = Number(process.argv[2]);
const WORKDIR = process.argv[3];
const { check, connectClient, waitFor, run } = require('./harness.cjs')(PORT, WORKDIR);
const TRUTH = JSON.parse(fs.readFileSync(path.join(WORKDIR, 'truth.json'), 'utf8')).logs[0];
const LOG = { datestring: '2024-06-01', lognum: 1 };
let sock;
let nextId = 500;

async function call(cmd, params = {}) {
  const id = nextId++;
  sock.emit('publish', { logfiles: { cmd: { cmd, rqst_id: id, ...params } } });
  const m = await waitFor(sock, (d) => d.logfiles && d.logfiles.result && d.logfiles.result.rqst_id === id, 20000);
  return m && m.logfiles.result;
}

const near = (a, b, tol) => Math.abs(a - b) <= tol;

// Each lap against the truth: start on the log's time axis and duration within 0.05 s.
function lapsMatchTruth(laps) {
  return laps.length === TRUTH.lap_times.length &&
    laps.every((l, k) => l.lap === k + 1 && near(l.t_start, TRUTH.t_start + TRUTH.line_crossings[k], 0.05) &&
      near(l.time, TRUTH.lap_times[k], 0.05) && near(l.t_end - l.t_start, l.time, 0.0011));
}

const TRACK = {
  id: 4242,
  name: 'Demo Circuit',
  geo_gate_a: { ...TRUTH.gate_a, heading: 0.0, tolerance_distance: 12.0 },
  traps: [{ ...TRUTH.gate_b, name: 'Back straight' }],
};

async function lapsFromProcessParams() {
  const r = await call('log_laps', LOG);
  check('process-parameter gates: ok', r && r.result === 'ok', r);
  const laps = r && r.content && r.content.laps || [];
  check('process-parameter gates: true lap count and times', TRUTH.laps === 3 && lapsMatchTruth(laps), { laps, TRUTH });
  check('process-parameter gates: no track id, no sectors',
    r && !('track_id' in r.content) && laps.every((l) => !('sectors' in l)), r && r.content);
}

async function saveListAndUseATrack() {
  const s = await call('track_save', { track: TRACK });
  check('track_save: ok', s && s.result === 'ok' && s.content.track_id === 4242, s);
  check('track_save: store file in the data folder', fs.existsSync(path.join(WORKDIR, 'data', 'tracks.db')));
  const l = await call('tracks_list');
  const t = l && l.content && l.content.tracks.find((x) => x.id === 4242);
  check('tracks_list: the track with its trap and tolerance', t && t.name === 'Demo Circuit' &&
    t.traps.length === 1 && t.traps[0].name === 'Back straight' && t.geo_gate_a.tolerance_distance === 12.0, l);

  const r = await call('log_laps', { ...LOG, track_id: 4242 });
  const laps = r && r.content && r.content.laps || [];
  check('track laps: ok with the track id', r && r.result === 'ok' && r.content.track_id === 4242, r);
  check('track laps: true lap times', lapsMatchTruth(laps), laps);
  check('track laps: sectors at the trap', laps.length === 3 && laps.every((l, k) => l.sectors.length === 2 &&
    near(l.sectors[0], TRUTH.sector_times[k], 0.05) && near(l.sectors[0] + l.sectors[1], l.time, 0.0021)), laps);
}

async function refusedInput() {
  const before = await call('tracks_list');
  const cases = [
    ['gate latitude as text', { track: { id: 77, geo_gate_a: { latitude: '48.3', longitude: 11.6 } } }],
    ['no id', { track: { name: 'x', geo_gate_a: TRUTH.gate_a } }],
    ['no gate A', { track: { id: 78, name: 'x' } }],
    ['path lists differ', { track: { id: 79, geo_gate_a: TRUTH.gate_a, track_path: { Lat: [1, 2], Lon: [1] } } }],
    ['track not a mapping', { track: [1, 2] }],
  ];
  for (const [name, params] of cases) {
    const r = await call('track_save', params);
    check(`track_save refused: ${name}`, r && r.result === 'error' && typeof r.content.msg === 'string', r);
  }
  const after = await call('tracks_list');
  check('refused tracks leave the store as it was',
    JSON.stringify(after && after.content) === JSON.stringify(before && before.content), after);

  for (const [name, params] of [['unknown track', { ...LOG, track_id: 5 }], ['missing log', { datestring: '2024-06-01', lognum: 9 }],
    ['bad track id', { ...LOG, track_id: 'x' }]]) {
    const r = await call('log_laps', params);
    check(`log_laps error: ${name}`, r && r.result === 'error' && typeof r.content.msg === 'string', r);
  }
}

async function deleteATrack() {
  const d = await call('track_delete', { track_id: 4242 });
  check('track_delete: one deleted', d && d.result === 'ok' && d.content.deleted === 1, d);
  const r = await call('log_laps', { ...LOG, track_id: 4242 });
  check('deleted track: log_laps answers an error', r && r.result === 'error', r);
}

run('tracks and laps', [
  async () => { sock = await connectClient({ transports: ['websocket'] }); },
  lapsFromProcessParams, saveListAndUseATrack, refusedInput, deleteATrack,
  async () => sock.close(),
]);
