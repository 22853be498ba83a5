// End-to-end checks of the login against the test server (web_test_server) with --web_login:
// login page and nonces, the SHA-256 challenge, session and permanent tokens, Socket.IO
// connects refused without a valid token, and no secret in the system log.
// WEB_TEST_MODE: "local" (users of the settings, HTTP), "tls" (the same over HTTPS/WSS with the
// files of "secret"), "security" (the check delegated to the "security" service).
// Usage: node login_test.cjs PORT WORKDIR   (NODE_MODULES: folder holding socket.io-client)
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const path = require('path');

const PORT = Number(process.argv[2]);
const WORKDIR = process.argv[3];
const MODE = process.env.WEB_TEST_MODE || 'local';
const TLS = MODE === 'tls';
const ca = TLS ? fs.readFileSync(path.join(WORKDIR, 'secret', 'cert.pem')) : undefined;
const { check, sleep, connectClient, request, waitLog, logText, run } =
  require('./harness.cjs')(PORT, WORKDIR, { scheme: TLS ? 'https' : 'http', ca });

const PERMANENT = fs.readFileSync(path.join(WORKDIR, 'test_token.txt'), 'utf8').trim();
const sha256 = (t) => crypto.createHash('sha256').update(t).digest('hex');
const answer = (password, nonce) => sha256(sha256(password) + String(nonce));
const secrets = [PERMANENT];  // must never reach the log

function pageData(body) {
  const m = /<script type="application\/json" id="page-data">([\s\S]*?)<\/script>/.exec(body);
  return m ? JSON.parse(m[1]) : undefined;
}
const isLogin = (r) => r.status === 200 && r.body.includes('id="login-form"');
const isIndex = (r) => r.status === 200 && pageData(r.body) && typeof pageData(r.body).session_token === 'string';

async function loginPage() {
  const r = await request({ target: '/' });
  const d = pageData(r.body);
  check('GET / without login gives the login page', isLogin(r), r.status);
  check('login page carries a nonce 0..1000000', d && Number.isInteger(d.nonce) && d.nonce >= 0 && d.nonce <= 1000000, d);
  check('login page carries debug and desktop', d && d.opt && 'debug' in d.opt && 'desktop' in d.opt, d && d.opt);
  return d.nonce;
}

function postLogin(user, pass, nonce) {
  const body = new URLSearchParams({ user, pass, nonce: String(nonce) }).toString();
  secrets.push(pass);
  return request({ method: 'POST', target: '/', body,
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', 'Content-Length': Buffer.byteLength(body) } });
}

async function refusedConnect(name, opts) {
  try {
    const s = await connectClient(opts);
    s.close();
    check(`${name}: refused`, false);
  } catch (e) {
    check(`${name}: refused with "Not authorized"`, e && e.message === 'Not authorized', e && e.message);
  }
}

let token;

async function challenge(user, password) {
  // Wrong answer: refused, login page with a new nonce.
  let n = await loginPage();
  let r = await postLogin(user, answer('not-the-password', n), n);
  check('wrong answer gives the login page again', isLogin(r), r.status);
  check('the new login page has another nonce', pageData(r.body) && pageData(r.body).nonce !== n);
  // Right answer: the index page with a session token.
  n = await loginPage();
  r = await postLogin(user, answer(password, n), n);
  check('right answer gives the index page', isIndex(r), r.status);
  token = isIndex(r) ? pageData(r.body).session_token : '';
  secrets.push(token);
  check('session token is 64 hex characters', /^[0-9a-f]{64}$/.test(token), token.length);
  // The same nonce a second time, with the right answer: refused.
  r = await postLogin(user, answer(password, n), n);
  check('reused nonce refused', isLogin(r));
  check('reused nonce logged', await waitLog(/Login: Fail - nonce to old or unknown/));
  // A nonce never issued.
  r = await postLogin(user, answer(password, 1000001), 1000001);
  check('unknown nonce refused', isLogin(r));
  return r;
}

async function localUsers() {
  await challenge('alice', 'alice-pw');
  check('wrong answer logged', await waitLog(/Login: Fail - Incorrect Password/));
  check('passed logged', await waitLog(/Login: Passed/));
  const n = await loginPage();
  const r = await postLogin('mallory', answer('alice-pw', n), n);
  check('unknown user refused', isLogin(r));
  check('unknown user logged', await waitLog(/Login: Fail - Unknown User/));
}

async function delegated() {
  // "delegate" is known only to the security service.
  await challenge('delegate', 'delegate-pw');
  check('delegated pass logged', await waitLog(/Login: passed/));
  // No answer from the service: refused after its wait, the server stays responsive meanwhile.
  const n = await loginPage();
  const t0 = Date.now();
  const pending = postLogin('silent', answer('x', n), n);
  const meanwhile = await request({ target: '/validate' });
  check('server answers while a login waits', meanwhile.status === 200 && Date.now() - t0 < 900, Date.now() - t0);
  const r = await pending;
  const waited = Date.now() - t0;
  check('unanswered delegated login refused', isLogin(r), r.status);
  check('unanswered delegated login waits about 1 s', waited >= 900 && waited < 4000, waited);
}

async function tokens() {
  let r = await request({ target: `/?token=${token}` });
  check('session token accepted on "/"', isIndex(r));
  if (isIndex(r)) secrets.push(pageData(r.body).session_token);
  r = await request({ target: `/?token=${PERMANENT}` });
  check('permanent token from the settings accepted', isIndex(r));
  if (isIndex(r)) {
    const d = pageData(r.body);
    secrets.push(d.session_token);
    if (MODE !== 'security') check('user view list from the settings', JSON.stringify(d.views) === '["view_logfiles"]', d.views);
    check('not admin', d.is_admin === false);
  }
  r = await request({ target: `/?token=${'0'.repeat(64)}` });
  check('made-up token gives the login page', isLogin(r));
}

async function socketTokens() {
  for (const [name, opts] of [['session token, websocket', { transports: ['websocket'], auth: { token } }],
    ['session token, polling', { transports: ['polling'], auth: { token } }],
    ['permanent token', { auth: { token: PERMANENT } }]]) {
    let s;
    try { s = await connectClient(opts); } catch (e) { check(`${name}: connects`, false, e && e.message); continue; }
    check(`${name}: connects`, s.connected);
    s.emit('publish', { web: { client: { event: 'client_connected', session_token: opts.auth.token } } });
    const user = MODE === 'security' && name !== 'permanent token' ? 'delegate' : 'alice';
    check(`${name}: user bound`, await waitLog(new RegExp(`>>> Setting User ${user} for client ${s.id}`)));
    s.close();
  }
  await refusedConnect('no token', { transports: ['websocket'] });
  await refusedConnect('made-up token', { auth: { token: 'f'.repeat(64) } });
  await refusedConnect('token of another shape', { transports: ['polling'], auth: { token: { token } } });
  check('refusals logged', await waitLog(/connect refused: no valid session token/));
}

async function serving() {
  check('login without --web_only_local listens on all interfaces', await waitLog(/starting webserver with host=0\.0\.0\.0/));
  if (!TLS) return;
  // The TLS port does not talk plain HTTP.
  const r = await new Promise((resolve) => {
    const req = http.request({ host: '127.0.0.1', port: PORT, path: '/validate' }, (res) => resolve(res.statusCode));
    req.on('error', () => resolve(0));
    req.setTimeout(3000, () => { req.destroy(); resolve(-1); });
    req.end();
  });
  check('plain HTTP on the TLS port gets no page', r !== 200, r);
}

async function noSecretsLogged() {
  await sleep(200);
  const text = logText();
  for (const s of secrets) {
    if (s) check('no secret in the system log', !text.includes(s), text.split('\n').find((l) => l.includes(s)));
  }
  check('no password in the system log', !/alice-pw|delegate-pw/.test(text));
}

run(`login_test (${MODE})`, [loginPage, MODE === 'security' ? delegated : localUsers, tokens, socketTokens, serving,
  noSecretsLogged]);
