// Client side of the chart benchmark (npm socket.io-client over websocket), against the
// program's per-client logfile services:
//   latency:    one client selects the log, then LAT_COUNT "rqst_data_plot" requests one after
//               the other; median and 95th percentile of the round trips
//   concurrent: CLIENTS clients each select the log, then each sends PER_CLIENT requests at
//               once; wall time from the first send to the last answer, answers counted
// Every answer must carry two float32 arrays ("BASE64F") of POINTS values.
// Prints one JSON line {"select_s", "median_s", "p95_s", "conc_wall_s", "conc_answered",
// "conc_total", "bad_answers"}.
// Usage: node chart_client.cjs URL DATE LOGNUM GROUP TRACE POINTS LAT_COUNT CLIENTS PER_CLIENT
// (NODE_MODULES: folder holding socket.io-client)
'use strict';
const path = require('path');
const { io } = require(path.join(process.env.NODE_MODULES, 'socket.io-client'));

const [url, date, lognumText, group, trace, pointsText, latText, clientsText, perText] = process.argv.slice(2);
const POINTS = Number(pointsText);
const LAT_COUNT = Number(latText);
const CLIENTS = Number(clientsText);
const PER_CLIENT = Number(perText);
const plot = { group, trace_y: trace, sample_count: POINTS };
let badAnswers = 0;

const f32len = (s) => (typeof s === 'string' && s.startsWith('BASE64F') ? Buffer.from(s.slice(7), 'base64').length / 4 : -1);

function client() {
  return new Promise((resolve, reject) => {
    const socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true });
    const waiting = new Map();  // rqst_id -> resolve
    let nextId = 1;
    socket.on('data', (m) => {
      const r = m && m.logfile && m.logfile.result;
      if (!r || r.result === 'delay' || !waiting.has(r.rqst_id)) return;
      const done = waiting.get(r.rqst_id);
      waiting.delete(r.rqst_id);
      done(r);
    });
    socket.send = (cmd, params) => {
      const rqst_id = nextId++;
      return new Promise((res) => {
        waiting.set(rqst_id, res);
        socket.emit('publish', { logfile: { cmd: { cmd, rqst_id, ...params } } });
      });
    };
    socket.chart = async () => {
      const r = await socket.send('rqst_data_plot', plot);
      const ok = r.result === 'ok' && f32len(r.content.values_x) === POINTS && f32len(r.content.values_y) === POINTS;
      if (!ok) badAnswers++;
      return r;
    };
    socket.on('connect', () => resolve(socket));
    socket.on('connect_error', (e) => reject(e));
  });
}

// The client's own logfile service starts when the program hears of the connect; a command
// sent before it listens is not seen. A selection of a log that does not exist is answered at
// once (error), so it is repeated until answered; then the log is selected once.
async function select(s) {
  let listening = false;
  for (let attempt = 0; attempt < 100 && !listening; attempt++)
    listening = !!(await Promise.race([s.send('select_logfile', { datestring: date, lognum: 99 }),
      new Promise((res) => setTimeout(res, 100))]));
  if (!listening) throw new Error('logfile service not answering');
  const r = await s.send('select_logfile', { datestring: date, lognum: Number(lognumText) });
  if (r.result !== 'ok') throw new Error(`select_logfile: ${JSON.stringify(r)}`);
}

const timer = setTimeout(() => { console.error('benchmark timed out'); process.exit(1); }, 300000);

(async () => {
  const a = await client();
  const t0 = process.hrtime.bigint();
  await select(a);
  const selectS = Number(process.hrtime.bigint() - t0) / 1e9;
  for (let i = 0; i < 50; i++) await a.chart();  // warm-up
  const t = [];
  for (let i = 0; i < LAT_COUNT; i++) {
    const s0 = process.hrtime.bigint();
    await a.chart();
    t.push(Number(process.hrtime.bigint() - s0) / 1e9);
  }
  t.sort((x, y) => x - y);
  a.close();

  const socks = await Promise.all(Array.from({ length: CLIENTS }, client));
  await Promise.all(socks.map(select));
  let answered = 0;
  const c0 = process.hrtime.bigint();
  const pending = [];
  for (const s of socks)
    for (let i = 0; i < PER_CLIENT; i++)
      pending.push(Promise.race([s.chart().then(() => answered++), new Promise((r) => setTimeout(r, 60000))]));
  await Promise.all(pending);
  const wall = Number(process.hrtime.bigint() - c0) / 1e9;
  socks.forEach((s) => s.close());
  clearTimeout(timer);
  console.log(JSON.stringify({
    select_s: selectS,
    median_s: t[Math.floor(t.length / 2)],
    p95_s: t[Math.min(t.length - 1, Math.floor(t.length * 0.95))],
    conc_wall_s: wall,
    conc_answered: answered,
    conc_total: CLIENTS * PER_CLIENT,
    bad_answers: badAnswers,
  }));
  process.exit(0);
})().catch((e) => { console.error(String(e && e.stack || e)); process.exit(1); });
