// The logdata service's answers for the analysis widgets of the Logdata view: values of traces
// at given times, statistics of a trace over a time window, and XY plots reduced in the program
// to a cell grid (so a redraw never carries more points than the plot has cells).
const MODE_NEAREST = 0;
const MODE_LINEAR = 1;

const toF64 = (v) => {
  if (v instanceof Float64Array) return v;
  if (ArrayBuffer.isView(v)) return Float64Array.from(v);
  if (Array.isArray(v)) return Float64Array.from(v, (x) => (typeof x === 'number' ? x : NaN));
  return new Float64Array(0);
};

export class AnalysisSource {
  constructor(bridge) {
    this.bridge = bridge;
    this.xyRequests = 0; // XY plot requests sent (the browser test reads it)
  }

  // Values of the traces of one group at the times given: one Float64Array per trace.
  // nearest: the nearest samples themselves (no interpolation between them).
  async values(group, traces, times, { nearest = false } = {}) {
    const r = await this.bridge.request('logdata', 'rqst_values', {
      group, trace: traces, values_x: Array.from(times), sample_mode: nearest ? MODE_NEAREST : MODE_LINEAR,
    });
    const ys = r.content && r.content.data ? r.content.data.values_y : null;
    return Array.isArray(ys) ? ys.map(toF64) : [];
  }

  // min, max, avg, value_first, value_last, len of the samples in [t0, t1]; null when none.
  async windowStats({ group, trace }, t0, t1) {
    try {
      const r = await this.bridge.request('logdata', 'rqst_stats', { group, trace, t_start: t0, t_end: t1 });
      return r.content && Number.isFinite(r.content.len) ? r.content : null;
    } catch (e) {
      if (e.result === 'error') return null;
      throw e;
    }
  }

  // trace y against trace x in [t0, t1] (whole log when null) on a grid of cols x rows cells:
  // { x, y, count (Float64Array, one entry per occupied cell), range, len }.
  async xyPlot(xTrace, yTrace, t0, t1, cols, rows) {
    const params = { group: xTrace.group, trace_x: xTrace.trace, trace_y: yTrace.trace, grid_x: cols, grid_y: rows };
    if (yTrace.group !== xTrace.group) params.group_y = yTrace.group;
    if (Number.isFinite(t0) && Number.isFinite(t1)) Object.assign(params, { t_start: t0, t_end: t1 });
    this.xyRequests++;
    const r = await this.bridge.request('logdata', 'rqst_xy_plot', params);
    const c = r.content || {};
    const d = c.data || {};
    return { x: toF64(d.values_x), y: toF64(d.values_y), count: toF64(d.counts), range: c.range || null, len: c.len || 0 };
  }
}
