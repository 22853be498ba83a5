// End-to-end checks of the web server against the running program, with the npm Socket.IO
// client: both transports, the bridge in and out through the client filters, per-client
// delivery, and the refusals that keep other web sites and hostile paths out.
// Usage: node bridge_test.cjs PORT WORKDIR   (NODE_MODULES: folder holding socket.io-client)
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const PORT = Number(process.argv[2]);
const WORKDIR = process.argv[3];
const { check, sleep, connectClient, waitFor, waitLog, run } = require('./harness.cjs')(PORT, WORKDIR);

function rawRequest({ method = 'GET', target, headers = {}, body }) {
  return new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port: PORT, method, path: target, headers }, (res) => {
      let data = '';
      res.on('data', (c) => (data += c));
      res.on('end', () => resolve({ status: res.statusCode, body: data, headers: res.headers }));
    });
    req.on('upgrade', (res, socket) => { socket.destroy(); resolve({ status: res.statusCode, body: '' }); });
    req.on('error', (e) => resolve({ status: 0, body: String(e) }));
    req.setTimeout(5000, () => { req.destroy(); resolve({ status: -1, body: 'timeout' }); });
    if (body) req.write(body);
    req.end();
  });
}


const isStateBroadcast = (m) => m && m.state && m.state.state && typeof m.state.state === 'object' && !('client_id' in m);

async function transports() {
  for (const [name, opts] of [['polling', { transports: ['polling'] }], ['websocket', { transports: ['websocket'] }],
    ['upgrade', {}]]) {
    let s;
    try { s = await connectClient(opts); } catch (e) { check(`${name}: connects`, false, String(e)); continue; }
    check(`${name}: has a socket id`, typeof s.id === 'string' && s.id.length > 0);
    if (name === 'upgrade') {
      const end = Date.now() + 3000;
      while (s.io.engine.transport.name !== 'websocket' && Date.now() < end) await sleep(20);
      check('upgrade: moved to websocket', s.io.engine.transport.name === 'websocket', s.io.engine.transport.name);
    }
    // The periodic state publication arrives through the outgoing filter: only the states this
    // option set lets through, never the web server's own report.
    const st = await waitFor(s, isStateBroadcast, 4000);
    check(`${name}: periodic state arrives`, !!st);
    if (st) {
      const allowed = ['logfiles', 'logfile', 'system', 'streams', 'devices', 'files'];
      const keys = Object.keys(st.state.state);
      check(`${name}: state filtered`, keys.every((k) => allowed.includes(k)) && !('web' in st.state.state), keys);
    }
    // A forged sender id is replaced by the real one on the way in; the command comes back.
    s.emit('publish', { logfile: { cmd: { cmd: 'x', via: name } }, client_id: 'forged' });
    const back = await waitFor(s, (m) => m.logfile && m.logfile.cmd && m.logfile.cmd.via === name);
    check(`${name}: reflection stamped with the real id`, back && back.client_id === s.id, back);
    s.disconnect();
  }
}

async function routingAndFilters() {
  const a = await connectClient({ transports: ['websocket'] });
  const b = await connectClient({ transports: ['polling'] });
  // A result for A reaches only A.
  a.emit('publish', { logfile: { cmd: { cmd: 'only_a' } } });
  const got = await waitFor(a, (m) => m.logfile && m.logfile.cmd && m.logfile.cmd.cmd === 'only_a');
  check('A gets its own message', got && got.client_id === a.id, got);
  await sleep(300);
  check('B does not get A\'s message', !b.received.some((m) => m.logfile), b.received.filter((m) => m.logfile));
  // A broadcast reaches both clients.
  const sa = await waitFor(a, isStateBroadcast), sb = await waitFor(b, isStateBroadcast);
  check('broadcast reaches every client', !!sa && !!sb);

  // "logdata" commands come back with the command removed by the outgoing filter.
  a.emit('publish', { logdata: { cmd: { cmd: 'y' } } });
  const ld = await waitFor(a, (m) => 'logdata' in m);
  check('logdata reflection filtered', ld && JSON.stringify(ld) === JSON.stringify({ logdata: {}, client_id: a.id }), ld);

  // get_state reaches the state-vector service; its result is not in this option set's
  // outgoing filter, so only {"state": {}} comes back (reflection and result).
  a.received.length = 0;
  a.emit('publish', { state: { cmd: { cmd: 'get_state', rqst_id: 4242 } } });
  check('get_state reached the state-vector service',
    await waitLog(new RegExp(`CMD_GET_STATE data_cmd=.*client_id='${a.id}'`)));
  await sleep(300);
  const mine = a.received.filter((m) => m.client_id === a.id);
  check('get_state answers arrive filtered', mine.length >= 2 &&
    mine.every((m) => JSON.stringify(m) === JSON.stringify({ state: {}, client_id: a.id })), mine);

  // A topic the incoming filter does not allow is dropped.
  a.emit('publish', { ser: { cmd: { cmd: 'open' } } });
  check('disallowed topic rejected', await waitLog(/incoming data rejected/));

  // Disconnect ends the record.
  const id = a.id;
  a.disconnect();
  check('disconnect logged', await waitLog(new RegExp(`client disconnected: client_id=${id}`)));
  b.disconnect();
  check('last disconnect stops the transmitter', await waitLog(/thread_client_trans joined/));
}

async function security() {
  const evil = await rawRequest({ target: '/socket.io/?EIO=4&transport=polling', headers: { Origin: 'http://evil.example' } });
  check('handshake from another origin refused', evil.status === 403, evil.status);
  const rebinding = await rawRequest({ target: '/socket.io/?EIO=4&transport=polling', headers: { Host: `evil.example:${PORT}` } });
  check('foreign Host refused', rebinding.status === 403, rebinding.status);
  const ws = await rawRequest({
    target: '/socket.io/?EIO=4&transport=websocket',
    headers: { Origin: 'http://evil.example', Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
      'Sec-WebSocket-Key': 'dGhlIHNhbXBsZSBub25jZQ==' },
  });
  check('websocket from another origin refused', ws.status === 403, ws.status);
  const ok = await rawRequest({ target: '/socket.io/?EIO=4&transport=polling', headers: { Origin: `http://localhost:${PORT}` } });
  check('own origin accepted', ok.status === 200, ok.status);

  // Paths that try to leave the download folder.
  fs.writeFileSync(path.join(WORKDIR, 'tmp', 'x'), 'secret');
  for (const t of ['/download/../x', '/download/d0001/../../x', '/download/..%2fx', '/download/%2e%2e/x']) {
    const r = await rawRequest({ target: t });
    check(`download ${t} refused`, r.status === 404 && !r.body.includes('secret'), r.status);
  }

  // An upload named with path parts lands as its plain name in a new folder of its own.
  const upload = async (filename, content) => {
    const boundary = '----mvtest' + Math.random().toString(16).slice(2);
    const body = `--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${filename}"\r\n` +
      `Content-Type: application/octet-stream\r\n\r\n${content}\r\n--${boundary}--\r\n`;
    return rawRequest({ method: 'POST', target: '/upload', body,
      headers: { 'Content-Type': `multipart/form-data; boundary=${boundary}`, 'Content-Length': Buffer.byteLength(body),
        Origin: `http://127.0.0.1:${PORT}` } });
  };
  const up1 = await upload('../../LOG01.qdl', 'first');
  const up2 = await upload('../../LOG01.qdl', 'second');
  check('upload accepted', up1.status === 200 && /^u\d{1,5}\/LOG01\.qdl$/.test(up1.body), up1);
  check('each upload gets its own folder', up2.status === 200 && up2.body !== up1.body, [up1.body, up2.body]);
  const uploads = path.join(WORKDIR, 'tmp', 'uploads');
  check('upload stored inside the upload folder', up1.status === 200 &&
    fs.readFileSync(path.join(uploads, up1.body), 'utf8') === 'first');
  check('nothing written outside', !fs.existsSync(path.join(WORKDIR, 'LOG01.qdl')) &&
    !fs.existsSync(path.join(WORKDIR, 'tmp', 'LOG01.qdl')));
  const pdf = await upload('notes.pdf', 'x');
  check('not allowed name refused', pdf.status === 400, pdf.status);
  // A form without a file, or with an empty file name, goes back to the form with its reason.
  const flashOf = (r) => decodeURIComponent(((r.headers && r.headers['set-cookie']) || []).join(';'));
  for (const [form, why] of [[`--b\r\nContent-Disposition: form-data; name="note"\r\n\r\nx\r\n--b--\r\n`, 'No file part'],
    [`--b\r\nContent-Disposition: form-data; name="file"; filename=""\r\n\r\n\r\n--b--\r\n`, 'No selected file']]) {
    const r = await rawRequest({ method: 'POST', target: '/upload', body: form,
      headers: { 'Content-Type': 'multipart/form-data; boundary=b', 'Content-Length': Buffer.byteLength(form),
        Origin: `http://127.0.0.1:${PORT}` } });
    check(`upload form refused: ${why}`, r.status === 302 && r.headers.location === '/upload' && flashOf(r).includes(why),
      [r.status, r.headers && r.headers.location, flashOf(r)]);
  }
  const foreign = await rawRequest({ method: 'POST', target: '/upload', body: 'x',
    headers: { Origin: 'http://evil.example', 'Content-Type': 'multipart/form-data; boundary=a' } });
  check('upload from another origin refused', foreign.status === 403, foreign.status);

  // Malformed Engine.IO traffic ends that session only; the server goes on.
  const hs = await rawRequest({ target: '/socket.io/?EIO=4&transport=polling' });
  const sid = JSON.parse(hs.body.slice(1)).sid;
  const bad = await rawRequest({ method: 'POST', target: `/socket.io/?EIO=4&transport=polling&sid=${sid}`, body: '9garbage',
    headers: { 'Content-Type': 'text/plain;charset=UTF-8' } });
  check('garbage payload refused', bad.status === 400, bad.status);
  const after = await rawRequest({ target: `/socket.io/?EIO=4&transport=polling&sid=${sid}` });
  check('session ended after garbage', after.status === 400, after.status);
  const v = await rawRequest({ target: '/validate' });
  check('server still serves', v.status === 200 && 'timestamp' in JSON.parse(v.body), v.body);
}

run('web bridge', [
  transports,
  routingAndFilters,
  security,
]);
