// The one connection of the page to the program (Socket.IO namespace "/client").
// - publish(dict): a topic dictionary into the program.
// - request(topic, cmd, params, opts): a command with a request id; the promise settles with the
//   final result. "delay" results keep it open (opts.onDelay gets their content) and restart the
//   time-out; "ok" and "none" resolve, anything else rejects with a RequestError. A lost
//   connection rejects every open request (its answer would go to the old connection).
// - on(topic, fn): plain publications of a topic; onState(fn): the program's periodic state;
//   onToast(fn): toast messages; onStatus(fn): "connecting" | "connected" | "disconnected" | "shutdown".
// Numeric arrays arrive as prefixed Base64 text and are decoded once into typed arrays.
import { io } from '/static/vendor/socket.io.esm.min.js';

export class RequestError extends Error {
  constructor(message, { result = 'error', cmd = '', content = null } = {}) {
    super(message);
    this.result = result;
    this.cmd = cmd;
    this.content = content;
  }
}

// Questions that change nothing (the program's toasts never answer them).
const READ_ONLY = new Set(['list_files', 'list_files_sd', 'rqst_file_info', 'rqst_content_info', 'get_logfile_path',
  'rqst_data_plot', 'list', 'rqst_download', 'get_state', 'rqst_values', 'rqst_stats', 'log_laps', 'load_data_logfile', 'load_data_filepath', 'list_logfile_data', 'select_logfile']);

const ARRAY_TYPES = {
  BASE64D: Float64Array, BASE64F: Float32Array, BASE64I: Int32Array, BASE64L: BigInt64Array, BASE64B: Int8Array,
};

function decodeArray(text) {
  const prefix = text.slice(0, 7);
  const Type = ARRAY_TYPES[prefix];
  if (!Type) return text;
  let bin;
  try { bin = atob(text.slice(7)); } catch { return text; }
  if (bin.length % Type.BYTES_PER_ELEMENT) return text;
  const bytes = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) bytes[i] = bin.charCodeAt(i);
  return new Type(bytes.buffer);
}

// Walks results only where arrays can occur; plain texts stay texts.
export function decodeArrays(v) {
  if (typeof v === 'string') return v.startsWith('BASE64') ? decodeArray(v) : v;
  if (Array.isArray(v)) return v.map(decodeArrays);
  if (v && typeof v === 'object') {
    for (const k of Object.keys(v)) v[k] = decodeArrays(v[k]);
  }
  return v;
}

export function createBridge({ sessionToken, defaultTimeout = 15000 } = {}) {
  const socket = io('/client', { reconnectionDelayMax: 5000, auth: { token: sessionToken }, transports: ['websocket', 'polling'] });
  const pending = new Map(); // rqst_id -> { resolve, reject, timer, opts, topic, cmd }
  const topicListeners = new Map();
  const stateListeners = new Set();
  const toastListeners = new Set();
  const statusListeners = new Set();
  let status = 'connecting';
  const lastRequest = new Map(); // topic -> performance.now() of this page's last changing command
  // Ids stay below 2^28; a random start keeps ids of reloaded pages apart in the logs.
  let nextId = 1 + Math.floor(Math.random() * 1e6);

  const setStatus = (s) => {
    if (s === status) return;
    status = s;
    for (const fn of statusListeners) fn(s);
  };

  const publish = (dict) => {
    if (!socket.connected) return false;
    socket.emit('publish', dict);
    return true;
  };

  function arm(id) {
    const p = pending.get(id);
    if (!p) return;
    clearTimeout(p.timer);
    p.timer = setTimeout(() => {
      pending.delete(id);
      p.reject(new RequestError(`No answer from the program to "${p.cmd}" within ${Math.round(p.timeout / 1000)} s`,
        { result: 'timeout', cmd: p.cmd }));
    }, p.timeout);
  }

  function request(topic, cmd, params = {}, opts = {}) {
    return new Promise((resolve, reject) => {
      if (!socket.connected) {
        reject(new RequestError('Not connected to the program', { result: 'disconnected', cmd }));
        return;
      }
      const id = nextId++;
      if (!READ_ONLY.has(cmd)) lastRequest.set(topic, performance.now());
      if (nextId > 268435455) nextId = 1;
      pending.set(id, { resolve, reject, opts, topic, cmd, timeout: opts.timeout || defaultTimeout, timer: null });
      arm(id);
      opts.onSent?.(id);
      publish({ [topic]: { cmd: { ...params, cmd, rqst_id: id } } });
    });
  }

  function onResult(topic, res) {
    const id = res.rqst_id;
    const p = pending.get(id);
    if (!p) return;
    const kind = res.result;
    if (kind === 'delay' || kind === 'partial') {
      arm(id);
      if (kind === 'delay') p.opts.onDelay?.(res.content || {});
      else p.opts.onPartial?.(decodeArrays(res.content));
      return;
    }
    clearTimeout(p.timer);
    pending.delete(id);
    if (kind === 'ok' || kind === 'none') p.resolve({ result: kind, content: decodeArrays(res.content ?? null) });
    else {
      const c = res.content || {};
      const why = (c && (c.msg || c.error_msg)) || `"${p.cmd}" failed`;
      p.reject(new RequestError(why, { result: kind, cmd: p.cmd, content: c }));
    }
  }

  function onData(msg) {
    if (!msg || typeof msg !== 'object') return;
    for (const [topic, value] of Object.entries(msg)) {
      if (topic === 'client_id' || !value || typeof value !== 'object') continue;
      if (topic === 'msgs') {
        for (const fn of toastListeners) fn(value);
        continue;
      }
      if (topic === 'state') {
        if (value.state && typeof value.state === 'object') for (const fn of stateListeners) fn(value.state);
        continue;
      }
      if (value.result && typeof value.result === 'object') onResult(topic, value.result);
      // A client's own commands come back to it; they are not news.
      const rest = Object.keys(value).filter((k) => k !== 'result' && k !== 'cmd');
      if (!rest.length) continue;
      const fns = topicListeners.get(topic);
      if (fns) for (const fn of fns) fn(value);
    }
  }

  socket.on('connect', () => {
    // Binds the logged-in user to this connection.
    publish({ web: { client: { event: 'client_connected', session_token: sessionToken } } });
    setStatus('connected');
  });
  socket.on('disconnect', () => {
    if (status !== 'shutdown') setStatus('disconnected');
    for (const [id, p] of pending) {
      clearTimeout(p.timer);
      pending.delete(id);
      p.reject(new RequestError('Connection to the program lost', { result: 'disconnected', cmd: p.cmd }));
    }
  });
  socket.io.on('reconnect_attempt', () => { if (status !== 'shutdown') setStatus('connecting'); });
  socket.on('connect_error', (err) => {
    if (status !== 'shutdown') setStatus('disconnected');
    // A refused token (expired, or the program restarted): sign in again.
    if (err && err.message === 'Not authorized') window.location.assign('/');
  });
  socket.on('data', (msg) => {
    if (msg === 'shutdown') setStatus('shutdown');
    else onData(msg);
  });

  const subscribe = (set, fn) => { set.add(fn); return () => set.delete(fn); };
  return {
    socket,
    publish,
    request,
    get status() { return status; },
    get connected() { return status === 'connected'; },
    on(topic, fn) {
      if (!topicListeners.has(topic)) topicListeners.set(topic, new Set());
      return subscribe(topicListeners.get(topic), fn);
    },
    onState: (fn) => subscribe(stateListeners, fn),
    onToast: (fn) => subscribe(toastListeners, fn),
    onStatus: (fn) => subscribe(statusListeners, fn),
    pendingCount: () => pending.size,
    // Milliseconds since this page last sent a changing command on the topic (Infinity when never).
    sinceRequest: (topic) => (lastRequest.has(topic) ? performance.now() - lastRequest.get(topic) : Infinity),
  };
}
