// Data of the open log through this page's own logdata service (topic "logdata"): loading a log,
// chart data reduced on the server to a sample budget, values at given times, the whole-log time
// span and the laps. Chart answers are kept in a small LRU cache keyed by (trace, window, budget),
// so going back to a window seen before (double-click after a zoom) costs no request.
const TOPIC = 'logdata';
const CACHE_SIZE = 48;
// Min/max/avg reduction: spikes survive, and a window with fewer samples than the budget comes
// back unreduced.
const MODE_MINMAX = 2;
const MODE_NEAREST = 0;

export class LogdataSource {
  constructor(bridge) {
    this.bridge = bridge;
    this.cache = new Map();
    this.requests = 0; // chart requests sent and their budgets (the browser test reads them)
    this.sent = [];
  }

  // Loads the log into the service (processed data set when the log has one); returns its structure.
  async load(ds, n) {
    this.cache.clear();
    const params = { datestring: ds, lognum: n };
    let r;
    try {
      r = await this.bridge.request(TOPIC, 'load_data_logfile', { ...params, use_processed: true }, { timeout: 120000 });
    } catch (e) {
      if (e.result !== 'error') throw e;
      r = await this.bridge.request(TOPIC, 'load_data_logfile', params, { timeout: 120000 });
    }
    return r.content && typeof r.content === 'object' ? r.content : {};
  }

  // [t_start, t_end] of the whole data set, or null.
  async extent() {
    const r = await this.bridge.request(TOPIC, 'rqst_stats', {});
    const c = r.content || {};
    return Number.isFinite(c.t_start) && Number.isFinite(c.t_end) ? [c.t_start, c.t_end] : null;
  }

  // Chart data of one trace in [t0, t1] (whole log when null) with at most `budget` points:
  // { x: Float64Array, y: Float64Array|Float32Array }. Stale answers are the caller's business.
  async plot({ group, trace }, t0, t1, budget) {
    const n = Math.max(3, Math.floor(budget));
    const key = `${group}/${trace}|${t0}|${t1}|${n}`;
    const hit = this.cache.get(key);
    if (hit) {
      this.cache.delete(key);
      this.cache.set(key, hit);
      return hit;
    }
    const params = { group, trace_y: trace, sample_count_limit: n, sample_mode: MODE_MINMAX };
    if (Number.isFinite(t0) && Number.isFinite(t1)) Object.assign(params, { t_start: t0, t_end: t1 });
    this.requests++;
    this.sent.push(n);
    if (this.sent.length > 500) this.sent.shift();
    const r = await this.bridge.request(TOPIC, 'rqst_data_plot', params);
    const d = (r.content && r.content.data) || {};
    const out = { x: toFloat64(d.values_x), y: toTyped(d.values_y) };
    if (out.y.length !== out.x.length) out.y = out.y.subarray(0, Math.min(out.x.length, out.y.length));
    this.cache.set(key, out);
    if (this.cache.size > CACHE_SIZE) this.cache.delete(this.cache.keys().next().value);
    return out;
  }

  // Several traces of one group on one time grid of at most `budget` points (the track).
  async grid(group, traces, budget) {
    const r = await this.bridge.request(TOPIC, 'rqst_data_plot',
      { group, trace_y: traces, sample_count_limit: Math.floor(budget), sample_mode: MODE_NEAREST });
    const d = (r.content && r.content.data) || {};
    const ys = Array.isArray(d.values_y) ? d.values_y.map(toTyped) : [];
    return { x: toFloat64(d.values_x), ys };
  }

  // Values of the traces at the given times, nearest sample: one Float64Array per trace.
  async values(group, traces, times) {
    const r = await this.bridge.request(TOPIC, 'rqst_values', { group, trace: traces, values_x: Array.from(times), sample_mode: 0 });
    const v = (r.content && r.content.data && r.content.data.values_y) || [];
    return traces.map((_, i) => toTyped(v[i]));
  }

  // Laps of the log from the logfiles service ([] when it has none or cannot tell).
  async laps(ds, n) {
    try {
      const r = await this.bridge.request('logfiles', 'log_laps', { datestring: ds, lognum: n });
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
