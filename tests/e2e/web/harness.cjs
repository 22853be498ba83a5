// Shared pieces of the web end-to-end scripts: pass/fail counting, Socket.IO clients that
// record what they receive, plain HTTP(S) requests, waiting for messages or system-log lines,
// and the run wrapper with its overall time-out and closing "N passed, N failed" line.
// With { scheme: 'https', ca } every client trusts only that certificate.
'use strict';
const fs = require('fs');
const http = require('http');
const https = require('https');
const path = require('path');
const { io } = require(path.join(process.env.NODE_MODULES, 'socket.io-client'));

module.exports = function harness(port, workdir, { scheme = 'http', ca } = {}) {
  const BASE = `${scheme}://127.0.0.1:${port}`;
  const tls = scheme === 'https' ? { ca } : {};
  let failures = 0;
  let passes = 0;

  function check(name, cond, detail) {
    if (cond) passes++;
    else {
      failures++;
      console.log(`FAILED: ${name}${detail !== undefined ? ' — ' + JSON.stringify(detail) : ''}`);
    }
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

  function connectClient(opts = {}) {
    return new Promise((resolve, reject) => {
      const s = io(`${BASE}/client`, { reconnection: false, timeout: 5000, ...tls, ...opts });
      s.received = [];
      s.on('data', (d) => s.received.push(d));
      const t = setTimeout(() => reject(new Error('connect timeout')), 6000);
      s.on('connect', () => { clearTimeout(t); resolve(s); });
      s.on('connect_error', (e) => { clearTimeout(t); reject(e); });
    });
  }

  // One request; resolves with { status, body, headers } (status 0 on a connection error).
  function request({ method = 'GET', target, headers = {}, body }) {
    return new Promise((resolve) => {
      const mod = scheme === 'https' ? https : http;
      const req = mod.request({ host: '127.0.0.1', port, method, path: target, headers, ...tls }, (res) => {
        let data = '';
        res.on('data', (c) => (data += c));
        res.on('end', () => resolve({ status: res.statusCode, body: data, headers: res.headers }));
      });
      req.on('error', (e) => resolve({ status: 0, body: String(e) }));
      req.setTimeout(5000, () => { req.destroy(); resolve({ status: -1, body: 'timeout' }); });
      if (body) req.write(body);
      req.end();
    });
  }

  // Waits until pred holds for one of the received messages (or the time-out).
  async function waitFor(sock, pred, ms = 4000) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      const hit = sock.received.find(pred);
      if (hit) return hit;
      await sleep(20);
    }
    return undefined;
  }

  function logText() {
    const dir = path.join(workdir, 'log_sys');
    return fs.readdirSync(dir).map((f) => fs.readFileSync(path.join(dir, f), 'utf8')).join('');
  }

  async function waitLog(re, ms = 4000) {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      if (re.test(logText())) return true;
      await sleep(50);
    }
    return false;
  }

  // Runs the steps in order, then prints the summary and exits with the result.
  async function run(label, steps) {
    const timer = setTimeout(() => { console.log('FAILED: test run timed out'); process.exit(1); }, 90000);
    try {
      for (const step of steps) await step();
    } catch (e) {
      check('no exception', false, String(e && e.stack || e));
    }
    clearTimeout(timer);
    console.log(`${label}: ${passes} passed, ${failures} failed`);
    process.exit(failures ? 1 : 0);
  }

  return { BASE, check, sleep, connectClient, request, waitFor, logText, waitLog, run };
};
