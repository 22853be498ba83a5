// The one view state of the Logdata view: the open log, the charts and their traces, the visible
// time window and the cursor. Charts, map, laps bar and statistics render from it and change it;
// they never talk to each other. The state that makes a layout (log, charts, window) is mirrored
// into the page address, so a reload or a bookmark brings the same view back.
import { Observable } from './store.js';

const sameWindow = (a, b) => (a === b) || (!!a && !!b && a[0] === b[0] && a[1] === b[1]);
export const traceKey = (tr) => `${tr.group}/${tr.trace}`;

export class LogdataView extends Observable {
  constructor() {
    super();
    this.log = null; // { ds, n } for a log, { file } for a file opened from the desktop
    this.charts = []; // [{ id, traces: [{ group, trace }] }]
    this.window = null; // [t0, t1] in seconds, null: the whole log
    this.extent = null; // [t0, t1] of the whole log, once known
    this.cursor = null; // seconds, or null
    this.cursorSource = null; // who set the cursor last ('chart', 'map', …)
    this.lap = null; // lap number selected in the laps bar
    this.pinA = null; // pinned cursors A and B (seconds), see setPins
    this.pinB = null;
    this.asLogged = false; // the shown data set is only converted: traces in the logger's units
    this._nextChart = 1;
  }

  setLog(ds, n) {
    if (this.log && this.log.ds === ds && this.log.n === n) return;
    this.log = { ds, n };
    this.window = null;
    this.extent = null;
    this.cursor = null;
    this.lap = null;
    this.changed('log');
  }

  // A data file on this computer (handed over by the desktop) instead of a log.
  setFile(file) {
    if (this.log && this.log.file === file) return;
    this.log = { file };
    this.window = null;
    this.extent = null;
    this.cursor = null;
    this.lap = null;
    this.changed('log');
  }

  // Adds the trace to the chart (a new chart at the end when chartId is null).
  addTrace(tr, chartId = null) {
    let chart = this.charts.find((c) => c.id === chartId);
    if (!chart) {
      chart = { id: this._nextChart++, traces: [] };
      this.charts.push(chart);
    }
    if (chart.traces.some((t) => traceKey(t) === traceKey(tr))) return chart.id;
    chart.traces.push({ group: tr.group, trace: tr.trace });
    this.changed('charts');
    return chart.id;
  }

  removeTrace(chartId, key) {
    const chart = this.charts.find((c) => c.id === chartId);
    if (!chart) return;
    chart.traces = chart.traces.filter((t) => traceKey(t) !== key);
    if (!chart.traces.length) this.charts = this.charts.filter((c) => c !== chart);
    this.changed('charts');
  }

  removeChart(chartId) {
    this.charts = this.charts.filter((c) => c.id !== chartId);
    this.changed('charts');
  }

  // Keeps only the traces the open log has (layouts survive switching logs where they can).
  keepTraces(structure) {
    const has = (t) => Array.isArray(structure[t.group]) && structure[t.group].includes(t.trace);
    const before = JSON.stringify(this.charts);
    for (const c of this.charts) c.traces = c.traces.filter(has);
    this.charts = this.charts.filter((c) => c.traces.length);
    if (JSON.stringify(this.charts) !== before) this.changed('charts');
  }

  setExtent(t0, t1) {
    this.extent = Number.isFinite(t0) && Number.isFinite(t1) && t1 > t0 ? [t0, t1] : null;
    this.changed('extent');
  }

  // The visible window, clamped to the log; null or the whole extent mean the whole log.
  setWindow(w) {
    let next = null;
    if (w && Number.isFinite(w[0]) && Number.isFinite(w[1]) && w[1] > w[0]) {
      next = [w[0], w[1]];
      if (this.extent) {
        const [e0, e1] = this.extent;
        const span = Math.min(next[1] - next[0], e1 - e0);
        if (next[0] < e0) next = [e0, e0 + span];
        if (next[1] > e1) next = [e1 - span, e1];
        if (next[0] <= e0 && next[1] >= e1) next = null;
      }
    }
    if (sameWindow(next, this.window)) return;
    this.window = next;
    this.changed('window');
  }

  // The window to show: the chosen one, else the whole log.
  shown() {
    return this.window || this.extent;
  }

  setCursor(t, source) {
    const v = Number.isFinite(t) ? t : null;
    if (v === this.cursor) return;
    this.cursor = v;
    this.cursorSource = source;
    this.changed('cursor');
  }

  // The pinned cursors A and B (seconds or null) of the measurement between two times.
  setPins(a, b) {
    const pa = Number.isFinite(a) ? a : null;
    const pb = Number.isFinite(b) ? b : null;
    if (pa === this.pinA && pb === this.pinB) return;
    this.pinA = pa;
    this.pinB = pb;
    this.changed('pins');
  }

  setLap(lap) {
    this.lap = lap;
    this.changed('lap');
  }

  // --- the page address ----------------------------------------------------------------------
  // ?log=2024-06-01_demo.1&chart=GPS/Velocity,IMU/AccelX&chart=…&win=12.5~80.25; a file is
  // named by ?open_file=PATH instead of log=, the key the desktop opens the page with.
  toQuery() {
    const q = new URLSearchParams();
    if (this.log && this.log.file) q.set('open_file', this.log.file);
    else if (this.log) q.set('log', `${this.log.ds}.${this.log.n}`);
    for (const c of this.charts) q.append('chart', c.traces.map(traceKey).join(','));
    if (this.window) q.set('win', `${+this.window[0].toFixed(4)}~${+this.window[1].toFixed(4)}`);
    return q.toString();
  }

  // Reads the state back from an address query; unknown or broken parts are ignored.
  fromQuery(search) {
    const q = new URLSearchParams(search);
    const log = /^(.+)\.(\d+)$/.exec(q.get('log') || '');
    const file = q.get('open_file');
    if (file) this.log = { file };
    else if (log) this.log = { ds: log[1], n: Number(log[2]) };
    else return false;
    this.charts = [];
    for (const chartParam of q.getAll('chart')) {
      const traces = chartParam.split(',').map((s) => {
        const i = s.indexOf('/');
        return i > 0 && i < s.length - 1 ? { group: s.slice(0, i), trace: s.slice(i + 1) } : null;
      }).filter(Boolean);
      if (traces.length) this.charts.push({ id: this._nextChart++, traces });
    }
    const win = /^(-?[\d.e+-]+)~(-?[\d.e+-]+)$/.exec(q.get('win') || '');
    this.window = win && Number(win[2]) > Number(win[1]) ? [Number(win[1]), Number(win[2])] : null;
    this.changed('log');
    return true;
  }
}
