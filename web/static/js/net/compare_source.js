// Data of the lap comparison from the page's own multi-logdata service (topic "logdata_multi"):
// the laps of one or more logs are found by the logfiles service ("log_laps") and loaded into
// the multi-logdata service as data sets of their own ("load_data_laps"), one per lap, in the
// order of the lap list; chart data of every held lap comes in one answer, on the lap's own
// time or on the distance along the reference lap, and the delta-time of every lap against the
// reference comes from "rqst_lap_delta".
const TOPIC = 'logdata_multi';
const MODE_MINMAX = 2;
const MODE_NEAREST = 0;
// The page's per-client services start when it connects; the first request is repeated until
// the service answers.
const PROBE_MS = 1000;
const PROBE_TRIES = 5;

export class CompareSource {
  constructor(bridge) {
    this.bridge = bridge;
    this.ready = false;
    this.requests = 0; // chart and delta requests sent (the browser test reads them)
  }

  async probe() {
    for (let i = 0; !this.ready && i < PROBE_TRIES; i++) {
      try {
        await this.bridge.request(TOPIC, 'list_logdatas', {}, { timeout: PROBE_MS });
        this.ready = true;
      } catch (e) {
        if (e.result !== 'timeout') throw e;
      }
    }
    if (!this.ready) throw new Error('The program offers no lap comparison here');
  }

  // Laps of the log from the logfiles service ([] when it has none).
  async lapsOf(ds, n) {
    try {
      const r = await this.bridge.request('logfiles', 'log_laps', { datestring: ds, lognum: n }, { timeout: 30000 });
      const laps = r.content && Array.isArray(r.content.laps) ? r.content.laps : [];
      return laps.filter((l) => Number.isFinite(l.t_start) && Number.isFinite(l.t_end) && l.t_end > l.t_start)
        .map((l) => ({ ds, n, lap: l.lap, t_start: l.t_start, t_end: l.t_end, time: Number.isFinite(l.time) ? l.time : l.t_end - l.t_start,
          sectors: Array.isArray(l.sectors) ? l.sectors : null }));
    } catch (e) {
      if (e.result === 'disconnected') throw e;
      return [];
    }
  }

  // Loads the laps of the logs into the service, replacing what it held; returns the laps in
  // the order held (logs without laps add none). onProgress(text) tells which log is loading.
  // A load that became stale (stale() true: a newer one started) sends nothing more and rejects,
  // so it cannot clear or add to what the newer load holds in the shared service.
  async load(logs, onProgress, stale = () => false) {
    const step = () => { if (stale()) throw new Error('replaced by a newer load'); };
    await this.probe();
    step();
    await this.bridge.request(TOPIC, 'clear_data', {});
    const all = [];
    for (const { ds, n } of logs) {
      step();
      onProgress?.(`Finding the laps of ${ds} #${n}…`);
      const laps = await this.lapsOf(ds, n);
      step();
      if (!laps.length) continue;
      onProgress?.(`Loading ${laps.length} laps of ${ds} #${n}…`);
      await this.bridge.request(TOPIC, 'load_data_laps', {
        datestring: ds, lognum: n, laps: laps.map((l) => ({ lap: l.lap, t_start: l.t_start, t_end: l.t_end })),
      }, { timeout: 120000 });
      all.push(...laps);
    }
    return all;
  }

  // One trace of every held lap with at most `budget` points each: [{ x, y }] in held order.
  // axis 'time': x in seconds since the lap start, window on that time; 'distance': x in
  // metres along the reference lap (held index), window on that distance.
  async plot({ group, trace }, axis, window, budget, reference) {
    const params = { group, trace_y: trace, sample_count_limit: Math.max(3, Math.floor(budget)), sample_mode: MODE_MINMAX };
    if (axis === 'distance') {
      Object.assign(params, { x_axis: 'distance', reference });
      if (window) Object.assign(params, { d_start: window[0], d_end: window[1] });
    } else if (window) Object.assign(params, { t_start: window[0], t_end: window[1] });
    this.requests++;
    const r = await this.bridge.request(TOPIC, 'rqst_data_plot', params);
    const data = (r.content && r.content.data) || [];
    return data.map((d) => {
      const x = toFloat64(d.values_x);
      let y = toFloat64(d.values_y);
      if (y.length !== x.length) y = y.subarray(0, Math.min(x.length, y.length));
      return { x, y };
    });
  }

  // Positions of every held lap on the axis (nearest samples, `count` per lap): [{ x, lat, lon }].
  async positions(axis, count, reference) {
    const params = { group: 'GPS_Position', trace_y: ['Lat', 'Lon'], sample_count_limit: count, sample_mode: MODE_NEAREST };
    if (axis === 'distance') Object.assign(params, { x_axis: 'distance', reference });
    const r = await this.bridge.request(TOPIC, 'rqst_data_plot', params);
    const data = (r.content && r.content.data) || [];
    return data.map((d) => {
      const ys = Array.isArray(d.values_y) ? d.values_y.map(toFloat64) : [];
      return { x: toFloat64(d.values_x), lat: ys[0] || new Float64Array(0), lon: ys[1] || new Float64Array(0) };
    });
  }

  // Delta-time of every held lap against the reference on a distance grid of `step` metres,
  // from zero at the window's start: { reference, length, distance, refTime, laps: [{ delta }] }.
  async delta(reference, step, window) {
    const params = { reference, step };
    if (window) Object.assign(params, { d_start: window[0], d_end: window[1] });
    this.requests++;
    const r = await this.bridge.request(TOPIC, 'rqst_lap_delta', params);
    const c = r.content || {};
    return {
      reference: c.reference,
      length: c.length,
      distance: toFloat64(c.distance),
      refTime: toFloat64(c.ref_time),
      laps: (c.data || []).map((d) => ({ name: d.name, delta: toFloat64(d.values_y) })),
    };
  }
}

function toFloat64(v) {
  if (v instanceof Float64Array) return v;
  if (ArrayBuffer.isView(v)) return Float64Array.from(v);
  if (Array.isArray(v)) return Float64Array.from(v, (x) => (typeof x === 'number' ? x : NaN));
  return new Float64Array(0);
}
