// Data of the open log for the Logdata view: loading a log, chart data reduced in the program to
// a sample budget, the whole-log time span and the laps. It talks to the page's own logdata
// service (topic "logdata"); a program without that service is served by the page's logfile
// service instead, whose chart data is interpolated rather than min/max reduced.
// Chart answers are kept in a small LRU cache keyed by (trace, window, budget), so going back to
// a window seen before (double-click after a zoom) costs no request.
const CACHE_SIZE = 48;
// Min/max/avg reduction: spikes survive, and a window with fewer samples than the budget comes
// back unreduced.
const MODE_MINMAX = 2;
const MODE_NEAREST = 0;
// The probe is sent up to three times, 1 s apart: a page's per-client services start when it
// connects, and a request that reaches the program before its service listens gets no answer.
const PROBE_MS = 1000;
const PROBE_TRIES = 3;

export class LogdataSource {
  constructor(bridge) {
    this.bridge = bridge;
    this.cache = new Map();
    this.via = null; // 'logdata' | 'logfile', found at the first load
    this.processed = false; // the processed data set is the one shown
    this.requests = 0; // chart requests sent and their budgets (the browser test reads them)
    this.sent = [];
  }

  // One probe at a time: loads that start while it runs wait for its answer.
  serviceTopic() {
    if (this.via) return Promise.resolve(this.via);
    this.probing ??= (async () => {
      for (let i = 0; !this.via && i < PROBE_TRIES; i++) {
        try {
          await this.bridge.request('logdata', 'list_logfile_data', {}, { timeout: PROBE_MS });
          this.via = 'logdata';
        } catch (e) {
          if (e.result === 'disconnected') throw e;
          if (e.result !== 'timeout') this.via = 'logdata';
        }
      }
      if (!this.via) this.via = 'logfile';
      return this.via;
    })().finally(() => { this.probing = null; });
    return this.probing;
  }

  // Loads the log (processed data set when the log has one); returns its structure. With
  // firstGroups the logdata service first answers with those groups alone (onPartial gets that
  // structure) and reports its progress (onProgress) while it reads the rest. A load that became
  // stale while the service was being found (stale() true: a newer load was asked meanwhile) sends
  // nothing, so it cannot replace the newer load in the service; it rejects.
  async load(ds, n, { firstGroups = null, onPartial = null, onProgress = null, stale = () => false } = {}) {
    this.cache.clear();
    const via = await this.serviceTopic();
    if (stale()) throw new Error('replaced by a newer load');
    const params = { datestring: ds, lognum: n };
    const req = (topic, cmd, p) => this.bridge.request(topic, cmd, p, {
      timeout: 120000,
      onPartial: (c) => onPartial?.(c && typeof c === 'object' ? c : {}),
      onDelay: (c) => { if (Number.isFinite(c.progress)) onProgress?.(c.progress); },
    });
    if (via === 'logdata') {
      const first = firstGroups && firstGroups.length ? { first_groups: firstGroups } : {};
      let r;
      try {
        this.processed = true; // set before the request: a partial answer is shown at once
        r = await req('logdata', 'load_data_logfile', { ...params, ...first, use_processed: true });
      } catch (e) {
        if (e.result !== 'error' || e.content?.error_msg) throw e;
        this.processed = false;
        r = await req('logdata', 'load_data_logfile', { ...params, ...first });
      }
      return r.content && typeof r.content === 'object' ? r.content : {};
    }
    await req('logfile', 'select_logfile', params);
    let r;
    try {
      r = await req('logfile', 'list_logfile_data', { use_processed: true });
      this.processed = true;
    } catch (e) {
      if (e.result !== 'error') throw e;
      r = await req('logfile', 'list_logfile_data', {});
      this.processed = false;
    }
    return (r.content && r.content.logdata) || {};
  }

  // Loads a data file on the program's computer (.mat, .qdl, .qel, .db, chosen by its extension);
  // onProgress gets the fraction 0..1 the program reports while it reads. Returns the structure.
  // Only the logdata service reads files; error answers reject with the program's message.
  async loadFile(file, onProgress, stale = () => false) {
    this.cache.clear();
    if (this.via !== 'logdata') this.via = null; // asked again: only that service reads files
    if (await this.serviceTopic() !== 'logdata') throw new Error('This program cannot open data files here');
    if (stale()) throw new Error('replaced by a newer load');
    const r = await this.bridge.request('logdata', 'load_data_filepath', { file_path: file }, {
      timeout: 120000,
      onDelay: (c) => { if (Number.isFinite(c.progress)) onProgress?.(c.progress); },
    });
    return r.content && typeof r.content === 'object' ? r.content : {};
  }

  // [t_start, t_end] of the data set (logfile service: of the group given), or null.
  async extent(group) {
    let c;
    if (this.via === 'logdata') c = (await this.bridge.request('logdata', 'rqst_stats', {})).content || {};
    else {
      if (!group) return null;
      const r = await this.bridge.request('logfile', 'rqst_stats', { group, trace: 'Time', use_processed: this.processed });
      c = r.content || {};
      c = { t_start: c.min, t_end: c.max };
    }
    return Number.isFinite(c.t_start) && Number.isFinite(c.t_end) ? [c.t_start, c.t_end] : null;
  }

  // Chart data of one trace in [t0, t1] (whole log when null) with at most `budget` points:
  // { x: Float64Array, y: typed array }. Stale answers are the caller's business.
  async plot({ group, trace }, t0, t1, budget) {
    const n = Math.max(3, Math.floor(budget));
    const key = `${group}/${trace}|${t0}|${t1}|${n}`;
    const hit = this.cache.get(key);
    if (hit) {
      this.cache.delete(key);
      this.cache.set(key, hit);
      return hit;
    }
    const params = this.via === 'logdata'
      ? { group, trace_y: trace, sample_count_limit: n, sample_mode: MODE_MINMAX }
      : { group, trace_y: trace, sample_count: n, use_processed: this.processed };
    if (Number.isFinite(t0) && Number.isFinite(t1)) Object.assign(params, { t_start: t0, t_end: t1 });
    this.requests++;
    this.sent.push(n);
    if (this.sent.length > 500) this.sent.shift();
    const r = await this.bridge.request(this.via, 'rqst_data_plot', params);
    const d = this.via === 'logdata' ? (r.content && r.content.data) || {} : r.content || {};
    const out = { x: toFloat64(d.values_x), y: toTyped(d.values_y) };
    if (out.y.length !== out.x.length) out.y = out.y.subarray(0, Math.min(out.x.length, out.y.length));
    this.cache.set(key, out);
    if (this.cache.size > CACHE_SIZE) this.cache.delete(this.cache.keys().next().value);
    return out;
  }

  // Several traces of one group on one time grid of at most `budget` points (the track).
  async grid(group, traces, budget) {
    const params = this.via === 'logdata'
      ? { group, trace_y: traces, sample_count_limit: Math.floor(budget), sample_mode: MODE_NEAREST }
      : { group, trace_y: traces, sample_count: Math.floor(budget), use_processed: this.processed };
    const r = await this.bridge.request(this.via, 'rqst_data_plot', params);
    const d = this.via === 'logdata' ? (r.content && r.content.data) || {} : r.content || {};
    const ys = Array.isArray(d.values_y) ? d.values_y.map(toTyped) : [];
    return { x: toFloat64(d.values_x), ys };
  }

  // Laps of the log from the logfiles service ([] when it has none or cannot tell).
  async laps(ds, n) {
    try {
      const r = await this.bridge.request('logfiles', 'log_laps', { datestring: ds, lognum: n }, { timeout: 10000 });
      const laps = r.content && Array.isArray(r.content.laps) ? r.content.laps : [];
      return laps.filter((l) => Number.isFinite(l.t_start) && Number.isFinite(l.t_end) && l.t_end > l.t_start);
    } catch {
      return [];
    }
  }
}

function toTyped(v) {
  if (ArrayBuffer.isView(v)) return v;
  if (Array.isArray(v)) return Float64Array.from(v, (x) => (typeof x === 'number' ? x : NaN));
  return new Float64Array(0);
}

function toFloat64(v) {
  const t = toTyped(v);
  return t instanceof Float64Array ? t : Float64Array.from(t);
}
