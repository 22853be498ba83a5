// End-to-end checks of the web server against the running program, with the npm Socket.IO
// client: raw logger records sent with the event "bin", the "forward" command that opens a
// client's filters to one stream topic, and the "shutdown" notice clients get when the
// program stops. The last step stops the program itself (MV_PID); the runner then checks
// that it ended cleanly.
// Usage: node bridge_more_test.cjs PORT WORKDIR   (NODE_MODULES: folder holding socket.io-client)
'use strict';

const PORT = Number(process.argv[2]);
const WORKDIR = process.argv[3];
const PID = Number(process.env.MV_PID);
const { check, sleep, connectClient, waitFor, logText, waitLog, run } = require('./harness.cjs')(PORT, WORKDIR);

const esc = (s) => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

// A client command on "logfile" comes back to the sender; proves the session still works.
async function echoes(sock, tag) {
  sock.emit('publish', { logfile: { cmd: { cmd: 'x', tag } } });
  const back = await waitFor(sock, (m) => m.logfile && m.logfile.cmd && m.logfile.cmd.tag === tag);
  return !!back && back.client_id === sock.id;
}

// Logger records (u32 time in ms | u8 type | tag | values | '#', little-endian).
// Type 13: 16-bit id and signed 32-bit value; t = 123456 ms, tag 'B', id 7, value -5.
const REC_ID_INT32 = Buffer.from([0x40, 0xe2, 0x01, 0x00, 0x0d, 0x42, 0x07, 0x00, 0xfb, 0xff, 0xff, 0xff, 0x23]);
// Type 8: 16-bit length and text; t = 5 ms, tag 'S', text "hi".
const REC_STRING = Buffer.from([0x05, 0x00, 0x00, 0x00, 0x08, 0x53, 0x02, 0x00, 0x68, 0x69, 0x23]);

// Messages of every WebSocket length form (7-bit, 16-bit, 64-bit) and a burst larger than one
// gathered write come back whole and in order.
async function frameSizes() {
  const s = await connectClient({ transports: ['websocket'] });
  for (const n of [10, 125, 126, 65535, 65536, 300000]) {
    const tag = 'x'.repeat(n);
    s.emit('publish', { logfile: { cmd: { cmd: 'x', tag } } });
    const back = await waitFor(s, (m) => m.logfile && m.logfile.cmd && m.logfile.cmd.tag === tag);
    check(`frames: ${n}-byte text comes back whole`, !!back);
  }
  s.received.length = 0;
  for (let i = 0; i < 600; i++) s.emit('publish', { logfile: { cmd: { cmd: 'x', seq: i } } });
  const seqs = () => s.received.filter((m) => m.logfile && m.logfile.cmd).map((m) => m.logfile.cmd.seq);
  const end = Date.now() + 5000;
  while (seqs().length < 600 && Date.now() < end) await sleep(20);
  check('frames: a burst of 600 comes back in order', seqs().length === 600 && seqs().every((v, i) => v === i),
    seqs().length);
  s.close();
}

async function binRecords() {
  const s = await connectClient({ transports: ['websocket'] });
  const id = s.id;
  const decoded = (text) => new RegExp(`\\[socketio_on_bin\\] decoded: ${esc(text)}`);

  s.emit('bin', REC_ID_INT32);
  check('bin: receipt logged with the length', await waitLog(new RegExp(`\\[socketio_on_bin\\] client_id=${esc(id)}, len=13`)));
  check('bin: fixed record decoded', await waitLog(decoded("[13, 123456, 'B', [7, -5]]")));
  s.emit('bin', REC_STRING);
  check('bin: text record decoded', await waitLog(decoded("[8, 5, 'S', ['hi']]")));

  // Garbage: too short for a header, an unknown type byte, a record cut short, and no bytes at all.
  s.emit('bin', Buffer.from([0xde, 0xad]));
  check('bin: short garbage refused', await waitLog(/\[socketio_on_bin\] record not decoded: record of 2 bytes/));
  s.emit('bin', Buffer.from([0, 0, 0, 0, 0x63, 0x41, 0, 0, 0x23]));
  check('bin: unknown type refused', await waitLog(/\[socketio_on_bin\] unknown record type/));
  s.emit('bin', REC_ID_INT32.subarray(0, 8));
  check('bin: cut record refused',
    await waitLog(/\[socketio_on_bin\] record not decoded: record of type 13 has 8 bytes, expected 13/));
  s.emit('bin', 'text, not bytes');
  check('bin: text payload refused', await waitLog(new RegExp(`\\[socketio_on_bin\\] not a byte string from client_id=${esc(id)}`)));

  // The session is unharmed: still connected under the same id, and both directions work.
  check('bin: session still connected', s.connected && s.id === id);
  check('bin: session still carries messages', await echoes(s, 'after-garbage'));
  const before = (logText().match(/\[socketio_on_bin\] decoded: \[13, 123456, 'B', \[7, -5\]\]/g) || []).length;
  s.emit('bin', REC_ID_INT32);
  const end = Date.now() + 4000;
  let after = before;
  while (after === before && Date.now() < end) {
    await sleep(50);
    after = (logText().match(/\[socketio_on_bin\] decoded: \[13, 123456, 'B', \[7, -5\]\]/g) || []).length;
  }
  check('bin: records still decoded after garbage', after === before + 1, [before, after]);
  s.disconnect();
}

async function forward() {
  const a = await connectClient({ transports: ['websocket'] });
  const b = await connectClient({ transports: ['polling'] });
  const rejected = (sock, topic) =>
    waitLog(new RegExp(`received: client_id=${esc(sock.id)}, data=\\{'${topic}': .*, data_filtered=None`));
  const cameBack = (sock, topic, ms) => waitFor(sock, (m) => topic in m, ms);

  // Before: a stream topic is not let in.
  a.emit('publish', { mvstream: { tx: { n: 1 } } });
  check('forward: stream refused before', await rejected(a, 'mvstream'));
  check('forward: nothing comes back before', !(await cameBack(a, 'mvstream', 500)));

  // After: the client may send to the stream and its traffic on that topic reaches it again.
  a.emit('publish', { web: { cmd: { cmd: 'forward', topic: 'mvstream' } } });
  await waitLog(new RegExp(`received: client_id=${esc(a.id)}, data=\\{'web': \\{'cmd': \\{'cmd': 'forward'`));
  await sleep(200);
  a.received.length = 0;
  a.emit('publish', { mvstream: { tx: { n: 2 } } });
  const back = await cameBack(a, 'mvstream');
  check('forward: stream let in and back out', back && JSON.stringify(back) === JSON.stringify({ mvstream: {}, client_id: a.id }), back);
  // Only that client's filters were opened.
  b.emit('publish', { mvstream: { tx: { n: 3 } } });
  check('forward: other client still refused', await rejected(b, 'mvstream'));
  check('forward: other client gets nothing', !(await cameBack(b, 'mvstream', 500)));

  // A second forward starts again from the base filters: the first stream is closed.
  a.emit('publish', { web: { cmd: { cmd: 'forward', topic: 'mvother' } } });
  await waitLog(new RegExp(`received: client_id=${esc(a.id)}, data=\\{'web': \\{'cmd': \\{'cmd': 'forward', 'topic': 'mvother'`));
  await sleep(200);
  a.received.length = 0;
  a.emit('publish', { mvother: { tx: { n: 4 } } });
  const other = await cameBack(a, 'mvother');
  check('forward: new stream open', other && JSON.stringify(other) === JSON.stringify({ mvother: {}, client_id: a.id }), other);
  const nBefore = (logText().match(new RegExp(`client_id=${esc(a.id)}, data=\\{'mvstream': .*data_filtered=None`, 'g')) || []).length;
  a.emit('publish', { mvstream: { tx: { n: 5 } } });
  const end = Date.now() + 4000;
  let nAfter = nBefore;
  while (nAfter === nBefore && Date.now() < end) {
    await sleep(50);
    nAfter = (logText().match(new RegExp(`client_id=${esc(a.id)}, data=\\{'mvstream': .*data_filtered=None`, 'g')) || []).length;
  }
  check('forward: old stream closed again', nAfter === nBefore + 1, [nBefore, nAfter]);
  check('forward: old stream does not come back', !(await cameBack(a, 'mvstream', 500)));
  // The base filters stay in force alongside the stream.
  check('forward: base topics still pass', await echoes(a, 'after-forward'));
  a.disconnect();
  b.disconnect();
  await waitLog(/no clients connected anymore/);
}

async function shutdown() {
  const clients = [await connectClient({ transports: ['websocket'] }), await connectClient({ transports: ['polling'] })];
  for (const s of clients) {
    s.events = [];
    s.on('data', (d) => s.events.push(d === 'shutdown' ? 'shutdown' : 'data'));
    s.on('disconnect', (reason) => s.events.push(`disconnect:${reason}`));
  }
  await sleep(300);
  check('shutdown: no notice before the stop', clients.every((s) => !s.events.includes('shutdown')));
  process.kill(PID, 'SIGTERM');
  const end = Date.now() + 15000;
  while (Date.now() < end && !clients.every((s) => s.events.some((e) => e.startsWith('disconnect')))) await sleep(20);
  for (const [s, name] of [[clients[0], 'websocket'], [clients[1], 'polling']]) {
    const iShut = s.events.indexOf('shutdown');
    const iDisc = s.events.findIndex((e) => e.startsWith('disconnect'));
    check(`shutdown: ${name} client told`, iShut >= 0, s.events);
    check(`shutdown: ${name} told before the connection closed`, iDisc > iShut && iShut >= 0, s.events);
  }
  // The runner checks the exit status once this script is done.
  check('shutdown: server ended its web thread', await waitLog(/thread webserver join done/, 15000));
}

run('web bridge (bin, forward, shutdown)', [
  async () => check('program id known', PID > 0, process.env.MV_PID),
  frameSizes,
  binRecords,
  forward,
  shutdown,
]);
