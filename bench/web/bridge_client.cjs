// Client side of the bridge benchmark (npm socket.io-client over websocket): sends commands
// {TOPIC: {"cmd": {"cmd": CMD, "rqst_id": N, ...PARAMS}}} and waits for their results.
//   latency: LAT_COUNT round trips one after the other; the median in seconds
//   rate:    COUNT commands with WINDOW of them in flight; seconds per command
// Prints one JSON line {"median_s", "per_msg_s", "content"}.
// Usage: node bridge_client.cjs URL TOPIC CMD PARAMS_JSON COUNT WINDOW LAT_COUNT
// (NODE_MODULES: folder holding socket.io-client)
'use strict';
const path = require('path');
const { io } = require(path.join(process.env.NODE_MODULES, 'socket.io-client'));

const [url, topic, cmd, paramsJson, countText, windowText, latText] = process.argv.slice(2);
const params = JSON.parse(paramsJson);
const COUNT = Number(countText);
const WINDOW = Number(windowText);
const LAT_COUNT = Number(latText);

const socket = io(url, { transports: ['websocket'], reconnection: false });
const waiting = new Map();  // rqst_id -> resolve
let nextId = 1;
let lastContent;
socket.on('data', (m) => {
  const r = m && m[topic] && m[topic].result;
  if (!r || !waiting.has(r.rqst_id)) return;
  lastContent = r.content;
  const done = waiting.get(r.rqst_id);
  waiting.delete(r.rqst_id);
  done();
});

function send() {
  const rqst_id = nextId++;
  return new Promise((resolve) => {
    waiting.set(rqst_id, resolve);
    socket.emit('publish', { [topic]: { cmd: { cmd, rqst_id, ...params } } });
  });
}

async function latency() {
  const t = [];
  for (let i = 0; i < LAT_COUNT; i++) {
    const t0 = process.hrtime.bigint();
    await send();
    t.push(Number(process.hrtime.bigint() - t0) / 1e9);
  }
  t.sort((a, b) => a - b);
  return t[Math.floor(t.length / 2)];
}

async function rate() {
  let sent = 0;
  const t0 = process.hrtime.bigint();
  async function lane() {
    while (sent < COUNT) {
      sent++;
      await send();
    }
  }
  await Promise.all(Array.from({ length: WINDOW }, lane));
  return Number(process.hrtime.bigint() - t0) / 1e9 / COUNT;
}

const timer = setTimeout(() => { console.error('benchmark timed out'); process.exit(1); }, 120000);
socket.on('connect_error', (e) => { console.error(`connect failed: ${e.message}`); process.exit(1); });
socket.on('connect', async () => {
  for (let i = 0; i < Math.min(200, COUNT); i++) await send();  // warm-up
  const median = await latency();
  const perMsg = await rate();
  clearTimeout(timer);
  console.log(JSON.stringify({ median_s: median, per_msg_s: perMsg, content: lastContent }));
  socket.close();
  process.exit(0);
});
