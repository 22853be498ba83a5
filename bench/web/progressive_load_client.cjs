// Client side of the progressive-load benchmark (npm socket.io-client over websocket), against
// the program's per-client logdata service, on a processed log:
//   plain:       "load_data_logfile" (processed), then one chart of GPS_Speed/Velocity
//   progressive: the same with "first_groups" [GPS_Position, GPS_Speed]; the chart is asked as
//                soon as the "partial" answer is there, while the rest still loads
// Each pair is run REPS times, alternating, after one pair that warms both and is not counted.
// Prints one JSON line with the seconds of every counted run: {"plain_first_chart_s": [...],
// "plain_whole_s", "prog_first_chart_s", "prog_whole_s", "delays" (the most progress reports)}.
// Usage: node progressive_load_client.cjs URL DATE LOGNUM REPS (NODE_MODULES: folder holding socket.io-client)
'use strict';
const path = require('path');
const { io } = require(path.join(process.env.NODE_MODULES, 'socket.io-client'));

const [url, date, lognumText, repsText] = process.argv.slice(2);
const LOGNUM = Number(lognumText);
const REPS = Number(repsText);
const CHART = { group: 'GPS_Speed', trace_y: 'Velocity', sample_count_limit: 2000, sample_mode: 2 };

function connect() {
  return new Promise((resolve, reject) => {
    const socket = io(url, { transports: ['websocket'], reconnection: false, forceNew: true });
    const waiting = new Map(); // rqst_id -> { final, partial, delay }
    let nextId = 1;
    socket.on('data', (m) => {
      const r = m && m.logdata && m.logdata.result;
      const w = r && waiting.get(r.rqst_id);
      if (!w) return;
      if (r.result === 'delay') { w.delay?.(r); return; }
      if (r.result === 'partial') { w.partial?.(r); return; }
      waiting.delete(r.rqst_id);
      w.final(r);
    });
    socket.send = (cmd, params, hooks = {}) => {
      const rqst_id = nextId++;
      return new Promise((final) => {
        waiting.set(rqst_id, { final, ...hooks });
        socket.emit('publish', { logdata: { cmd: { cmd, rqst_id, ...params } } });
      });
    };
    socket.on('connect', () => resolve(socket));
    socket.on('connect_error', reject);
  });
}

const now = () => Number(process.hrtime.bigint()) / 1e9;

async function main() {
  const s = await connect();
  // The per-client services start on connect: ask until the logdata service answers.
  for (let i = 0; i < 50; i++) {
    const r = await Promise.race([s.send('list_logfile_data', {}), new Promise((res) => setTimeout(res, 200))]);
    if (r) break;
  }
  const base = { datestring: date, lognum: LOGNUM, use_processed: true };
  const runs = { plain_first_chart_s: [], plain_whole_s: [], prog_first_chart_s: [], prog_whole_s: [], delays: 0 };
  const keep = (i, key, v) => { if (i > 0) runs[key].push(v); };
  for (let i = 0; i <= REPS; i++) {
    await s.send('clear_data', {});
    let t0 = now();
    const r = await s.send('load_data_logfile', base);
    if (r.result !== 'ok') throw new Error(`plain load: ${JSON.stringify(r)}`);
    const plainWhole = now() - t0;
    const c = await s.send('rqst_data_plot', CHART);
    if (c.result !== 'ok') throw new Error('plain chart failed');
    keep(i, 'plain_whole_s', plainWhole);
    keep(i, 'plain_first_chart_s', now() - t0);

    await s.send('clear_data', {});
    let firstChart = null;
    let delays = 0;
    t0 = now();
    const whole = await s.send('load_data_logfile', { ...base, first_groups: ['GPS_Position', 'GPS_Speed'] }, {
      partial: () => {
        firstChart = s.send('rqst_data_plot', CHART).then((a) => {
          if (a.result !== 'ok') throw new Error('progressive chart failed');
          return now() - t0;
        });
      },
      delay: () => { delays++; },
    });
    const progWhole = now() - t0;
    if (whole.result !== 'ok' || !firstChart) throw new Error(`progressive load: ${whole.result}, partial ${!!firstChart}`);
    keep(i, 'prog_first_chart_s', await firstChart);
    keep(i, 'prog_whole_s', progWhole);
    runs.delays = Math.max(runs.delays, delays);
  }
  console.log(JSON.stringify(runs));
  s.close();
}

main().catch((e) => { console.error(e && e.stack || e); process.exit(1); });
