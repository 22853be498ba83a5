// Shared pieces of the web end-to-end scripts: pass/fail counting, Socket.IO clients that
// record what they receive, waiting for messages or system-log lines, and the run wrapper
// with its overall time-out and closing "N passed, N failed" line.
'use strict';
const fs = require('fs');
const path = require('path');
const { io } = require(path.join(process.env.NODE_MODULES, 'socket.io-client'));

module.exports = function harness(port, workdir) {
  const BASE = `http://127.0.0.1:${port}`;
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
      const s = io(`${BASE}/client`, { reconnection: false, timeout: 5000, ...opts });
      s.received = [];
      s.on('data', (d) => s.received.push(d));
      const t = setTimeout(() => reject(new Error('connect timeout')), 6000);
      s.on('connect', () => { clearTimeout(t); resolve(s); });
      s.on('connect_error', (e) => { clearTimeout(t); reject(e); });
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

  return { BASE, check, sleep, connectClient, waitFor, logText, waitLog, run };
};
