// Stacked uPlot charts of the Logdata view sharing one x axis (time in seconds). The view state
// holds the window and the cursor; every chart draws them and changes them:
// - drag = zoom box (right to left: zoom out), wheel = zoom about the pointer,
//   Shift+wheel or Alt+drag = pan, double-click = whole log (whole lap when a lap is selected);
// - a zoom rescales the data held at once and re-queries the visible window (at once after a
//   zoom box, a double-click or a lap; after 150 ms of quiet while wheeling or panning), with a budget of the plot width in device pixels shared by the chart's traces, so a
//   chart never holds more points than it has pixels; answers of an older window are dropped;
// - the crosshair is shared (uPlot cursor sync) and the legends show the values at the cursor;
// - a jump in time of more than 3x the typical sample spacing breaks the line.
import uPlot from '/static/vendor/uPlot.esm.js';
import { h, fill } from './dom.js';
import { icon } from './icons.js';
import { TRACE_MIME } from './channel_tree.js';
import { traceKey } from '../state/logdata_view.js';
import { display } from '../state/units.js';
import { NONE } from '../state/format.js';

// Okabe-Ito based series colours.
export const PALETTE = ['#0072B2', '#D55E00', '#009E73', '#CC79A7', '#E69F00', '#56B4E9', '#7a6a00', '#444444'];
const REQUERY_MS = 150;
const HEIGHT = 190;
const SYNC_KEY = 'logdata';
const Y_AXIS_PX = 58;
const Y_LABEL_PX = 18;
const PAD = [10, 14, 0, 2]; // plot padding: top, right, bottom, left

// No sign on values that round to zero ("-0.0").
const nf = (digits) => new Intl.NumberFormat(undefined,
  { minimumFractionDigits: digits, maximumFractionDigits: digits, signDisplay: 'negative' });
const cssVar = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();

// The typical spacing of a series: the median of its x steps (on at most 2000 steps).
export function medianStep(x) {
  const n = x.length;
  if (n < 2) return Infinity;
  const stride = Math.max(1, Math.floor((n - 1) / 2000));
  const steps = [];
  for (let i = 1; i < n; i += stride) steps.push(x[i] - x[i - 1]);
  steps.sort((a, b) => a - b);
  return steps[steps.length >> 1];
}

// Gaps (canvas pixel ranges) where consecutive values of the series lie further apart than thr.
export function timeGaps(u, sidx, idx0, idx1, nullGaps, thr) {
  if (!Number.isFinite(thr)) return nullGaps;
  const xs = u.data[0];
  const ys = u.data[sidx];
  const gaps = [];
  let prev = -1;
  for (let i = idx0; i <= idx1; i++) {
    if (ys[i] === null || ys[i] === undefined) continue;
    if (prev >= 0 && xs[i] - xs[prev] > thr) {
      gaps.push([Math.round(u.valToPos(xs[prev], 'x', true)) + 1, Math.round(u.valToPos(xs[i], 'x', true)) - 1]);
    }
    prev = i;
  }
  if (!gaps.length) return nullGaps;
  return [...nullGaps, ...gaps].sort((a, b) => a[0] - b[0]);
}

// A panel is rebuilt when its traces change or their units do (a converted log after a processed one).
const panelSig = (chart, view) => `${view.asLogged ? 'logged' : 'si'}:${chart.traces.map(traceKey).join(',')}`;

class ChartPanel {
  constructor(stack, chart) {
    this.stack = stack;
    this.id = chart.id;
    this.traces = chart.traces.map((t) => ({ ...t }));
    this.sig = panelSig(chart, stack.view);
    this.data = new Map(); // trace key -> { x, y (display units), thr, reduced }
    this.gen = 0;
    this.loading = false;
    this.visible = true; // in sight in the scrolled chart stack
    this.stale = false; // its data is not of the current window (asked once in sight)
    const removeBtn = h('button.icon-btn.chart-remove', { type: 'button', title: 'Remove this chart', 'aria-label': 'Remove this chart' }, '×');
    removeBtn.addEventListener('click', () => stack.view.removeChart(this.id));
    this.title = h('div.chart-title');
    this.spinner = h('span.spinner.chart-spinner', { 'aria-hidden': 'true', hidden: true });
    this.host = h('div.chart-plot', { tabindex: '0', role: 'img' });
    this.el = h('section.chart', { dataset: { chart: String(this.id) } },
      h('header.chart-head', this.title, this.spinner, removeBtn), this.host);
    this.el.addEventListener('dragover', (ev) => {
      if (!ev.dataTransfer.types.includes(TRACE_MIME)) return;
      ev.preventDefault();
      this.el.classList.add('drop-on');
    });
    this.el.addEventListener('dragleave', () => this.el.classList.remove('drop-on'));
    this.el.addEventListener('drop', (ev) => {
      this.el.classList.remove('drop-on');
      const tr = readTrace(ev);
      if (tr) { ev.preventDefault(); stack.view.addTrace(tr, this.id); }
    });
    this.units = this.traces.map((t) => display(t.trace, stack.view.asLogged));
    this.renderTitle();
    this.make();
  }

  renderTitle() {
    fill(this.title, this.traces.map((t, i) => h('span.chart-trace', { style: `--c:${PALETTE[i % PALETTE.length]}` },
      h('span.chart-swatch', { 'aria-hidden': 'true' }), `${t.trace}${this.units[i].unit ? ` ${this.units[i].unit}` : ''}`,
      h('button.link-btn.chart-trace-x', {
        type: 'button', title: `Remove ${t.trace} from this chart`, 'aria-label': `Remove ${t.trace}`,
        onclick: () => this.stack.view.removeTrace(this.id, traceKey(t)),
      }, '×'))));
    this.host.setAttribute('aria-label', `Chart of ${this.traces.map((t) => t.trace).join(', ')}`);
  }

  make() {
    const view = this.stack.view;
    const text = cssVar('--text') || '#000';
    const grid = cssVar('--line-soft') || '#ddd';
    const unitList = [...new Set(this.units.map((u) => u.unit))];
    const scaleOf = (i) => `y${unitList.indexOf(this.units[i].unit)}`;
    const axis = (side, scale, label) => ({
      scale, side, label, stroke: text, labelSize: Y_LABEL_PX, size: Y_AXIS_PX, font: '12px system-ui', labelFont: '12px system-ui',
      grid: { show: side === 3, stroke: grid, width: 1 }, ticks: { stroke: grid },
    });
    const series = [{ label: 'Time', value: (u, v) => (v === null || v === undefined ? NONE : `${nf(3).format(v)} s`) }];
    this.traces.forEach((t, i) => {
      const fmt = nf(this.units[i].digits);
      const key = traceKey(t);
      series.push({
        label: t.trace,
        scale: scaleOf(i),
        stroke: PALETTE[i % PALETTE.length],
        width: 1.5,
        points: { show: false },
        value: (u, v) => (v === null || v === undefined || Number.isNaN(v) ? NONE : `${fmt.format(v)}${this.units[i].unit ? ` ${this.units[i].unit}` : ''}`),
        gaps: (u, sidx, i0, i1, nullGaps) => timeGaps(u, sidx, i0, i1, nullGaps, this.data.get(key)?.thr),
      });
    });
    const scales = { x: { time: false, auto: false } };
    unitList.forEach((_, k) => { scales[`y${k}`] = { auto: true }; });
    const axes = [{ stroke: text, grid: { stroke: grid, width: 1 }, ticks: { stroke: grid }, font: '12px system-ui', size: 36,
      values: (u, vals) => vals.map((v) => `${+v.toFixed(3)} s`) }];
    unitList.slice(0, 2).forEach((unit, k) => axes.push(axis(k === 0 ? 3 : 1, `y${k}`, unit || '')));
    const w = this.stack.view.shown();
    const opts = {
      width: Math.max(200, this.host.clientWidth || 600),
      height: HEIGHT,
      padding: PAD,
      series,
      scales,
      axes,
      legend: { live: true },
      cursor: {
        sync: { key: SYNC_KEY, setSeries: false },
        y: false, // the vertical line is shared; a horizontal one means nothing in the other charts
        drag: { x: true, y: false, setScale: false },
        bind: { dblclick: () => () => null },
        // The legend of each series shows its own nearest value (joined traces leave holes).
        dataIdx: (u, sidx, closest) => nearestDefined(u.data[sidx], closest),
      },
      hooks: {
        setSelect: [(u) => {
          if (u.select.width > 4) {
            const t0 = u.posToVal(u.select.left, 'x');
            const t1 = u.posToVal(u.select.left + u.select.width, 'x');
            // The chart's own scale, not the view's window: uPlot may report one box twice.
            const w = [u.scales.x.min, u.scales.x.max];
            view.setLap(null);
            if (Number.isFinite(w[0]) && Number.isFinite(w[1]) && u.cursor.left <= u.select.left + 1) {
              // Dragged right to left: zoom out by the ratio of the window to the box.
              const span = ((w[1] - w[0]) ** 2) / (t1 - t0);
              const mid = (t0 + t1) / 2;
              view.setWindow([mid - span / 2, mid + span / 2]);
            } else view.setWindow([t0, t1]);
          }
          u.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
        }],
        setCursor: [(u) => {
          if (this.stack.placing || u.cursor.left < 0 || !this.hovered) return;
          view.setCursor(u.posToVal(u.cursor.left, 'x'), 'chart');
        }],
      },
    };
    this.u = new uPlot(opts, this.alignedData(), this.host);
    if (w) this.setWindow(w);
    this.bindGestures();
  }

  bindGestures() {
    const u = this.u;
    const view = this.stack.view;
    const over = u.over;
    // Arrow keys on a focused chart move the cursor one point (Shift: ten) of its first trace.
    this.host.addEventListener('keydown', (ev) => {
      if (ev.key !== 'ArrowLeft' && ev.key !== 'ArrowRight') return;
      const xs = u.data[0];
      if (!xs.length) return;
      ev.preventDefault();
      const t = view.cursor ?? view.shown()?.[0] ?? xs[0];
      const n = ev.shiftKey ? 10 : 1;
      let i;
      if (ev.key === 'ArrowRight') {
        i = xs.findIndex((x) => x > t);
        i = i < 0 ? xs.length - 1 : i + n - 1;
      } else {
        i = xs.findLastIndex((x) => x < t);
        i = i < 0 ? 0 : i - n + 1;
      }
      view.setCursor(xs[Math.max(0, Math.min(xs.length - 1, i))], 'key');
    });
    over.addEventListener('mouseenter', () => { this.hovered = true; });
    over.addEventListener('mouseleave', () => {
      this.hovered = false;
      requestAnimationFrame(() => this.stack.placeCursor());
    });
    over.addEventListener('dblclick', (ev) => {
      ev.preventDefault();
      this.stack.wholeWindow();
    });
    over.addEventListener('wheel', (ev) => {
      const w = view.shown();
      if (!w) return;
      ev.preventDefault();
      const span = w[1] - w[0];
      if (ev.shiftKey || Math.abs(ev.deltaX) > Math.abs(ev.deltaY)) {
        const d = Math.sign(ev.deltaY || ev.deltaX) * span * 0.1;
        this.stack.continuous = true;
        view.setWindow([w[0] + d, w[1] + d]);
        return;
      }
      const rect = over.getBoundingClientRect();
      const at = u.posToVal(ev.clientX - rect.left, 'x');
      const f = ev.deltaY < 0 ? 0.8 : 1.25;
      view.setLap(null);
      this.stack.continuous = true;
      view.setWindow([at - (at - w[0]) * f, at + (w[1] - at) * f]);
    }, { passive: false });
    // Alt+drag or middle-button drag pans; caught before uPlot's own drag starts.
    over.addEventListener('mousedown', (ev) => {
      if (!(ev.altKey || ev.button === 1)) return;
      const w = view.shown();
      if (!w) return;
      ev.preventDefault();
      ev.stopPropagation();
      const x0 = ev.clientX;
      const perPx = (w[1] - w[0]) / over.clientWidth;
      const move = (e) => {
        this.stack.continuous = true;
        view.setWindow([w[0] - (e.clientX - x0) * perPx, w[1] - (e.clientX - x0) * perPx]);
      };
      const up = () => { window.removeEventListener('mousemove', move); window.removeEventListener('mouseup', up); };
      window.addEventListener('mousemove', move);
      window.addEventListener('mouseup', up);
    }, { capture: true });
  }

  // The budget of points per trace: the plot width in device pixels shared by the traces.
  budget() {
    // The y axes with their titles are left out of the width (uPlot hides them while a chart has
    // no data yet, so the plot area is wider before the first answer than after it).
    const yAxes = Math.min(2, new Set(this.units.map((u) => u.unit)).size) * (Y_AXIS_PX + Y_LABEL_PX);
    const css = (this.u ? this.u.width : this.host.clientWidth || 600) - yAxes - PAD[1] - PAD[3];
    const px = Math.min(this.u ? this.u.bbox.width : Infinity, Math.floor(css * devicePixelRatio));
    return Math.max(3, Math.floor(px / this.traces.length));
  }

  alignedData() {
    const parts = this.traces.map((t) => this.data.get(traceKey(t)));
    if (parts.some((p) => !p)) {
      // Until every trace is in: the ones there are, the others empty.
      const have = parts.filter(Boolean);
      if (!have.length) return [new Float64Array(0), ...this.traces.map(() => new Float64Array(0))];
    }
    if (this.traces.length === 1) return [parts[0].x, parts[0].y];
    const tables = parts.map((p) => (p ? [p.x, p.y] : [new Float64Array(0), new Float64Array(0)]));
    return uPlot.join(tables);
  }

  // Points the chart holds (the x values of its data).
  pointCount() {
    return this.u ? this.u.data[0].length : 0;
  }

  setWindow(w) {
    if (!w) return;
    this.stack.placing = true;
    this.u.setScale('x', { min: w[0], max: w[1] });
    this.stack.placing = false;
  }

  // Asks for the visible window of every trace; answers for an older window are dropped.
  async query(w) {
    const gen = ++this.gen;
    const budget = this.budget();
    this.loading = true;
    this.el.classList.add('loading');
    this.spinner.hidden = false;
    try {
      const answers = await Promise.all(this.traces.map((t) => this.stack.source.plot(t, w ? w[0] : null, w ? w[1] : null, budget)));
      if (gen !== this.gen || !this.u) return false;
      this.traces.forEach((t, i) => {
        const a = answers[i];
        const { scale, offset = 0 } = this.units[i];
        let y = a.y;
        if (scale !== 1 || offset !== 0) {
          y = new Float64Array(a.y.length);
          for (let k = 0; k < y.length; k++) y[k] = a.y[k] * scale + offset;
        }
        this.data.set(traceKey(t), { x: a.x, y, thr: 3 * medianStep(a.x), reduced: a.x.length >= budget / 3 && a.x.length > 0 });
      });
      const x = this.u && answers[0].x;
      if (!this.stack.view.extent && !w && x && x.length > 1) this.stack.view.setExtent(x[0], x[x.length - 1]);
      this.stack.placing = true;
      this.u.setData(this.alignedData(), false);
      this.stack.placing = false;
      this.setWindow(this.stack.view.shown());
      requestAnimationFrame(() => {
        this.drawnAt = performance.now();
        // Drawn narrower than asked for (axes appeared, or the chart shrank meanwhile): ask again.
        if (gen === this.gen && this.u && this.budget() < budget) this.query(w).then((ok) => ok && this.stack.onData?.());
      });
      this.error = null;
      return true;
    } catch (e) {
      if (gen === this.gen) this.error = e.message;
      return false;
    } finally {
      if (gen === this.gen) {
        this.loading = false;
        this.el.classList.remove('loading');
        this.spinner.hidden = true;
      }
    }
  }

  resize(width) {
    if (this.u && width > 0 && Math.abs(this.u.width - width) > 1) this.u.setSize({ width, height: HEIGHT });
  }

  destroy() {
    this.gen++;
    this.stack.seen.unobserve(this.el);
    this.u?.destroy();
    this.u = null;
  }
}

// Index of the nearest value of ys that is not missing, from idx outwards (null when none near).
function nearestDefined(ys, idx) {
  if (idx === null || idx === undefined) return idx;
  if (ys[idx] !== null && ys[idx] !== undefined) return idx;
  for (let d = 1; d < 64; d++) {
    if (idx - d >= 0 && ys[idx - d] !== null && ys[idx - d] !== undefined) return idx - d;
    if (idx + d < ys.length && ys[idx + d] !== null && ys[idx + d] !== undefined) return idx + d;
  }
  return null;
}

function readTrace(ev) {
  try {
    const tr = JSON.parse(ev.dataTransfer.getData(TRACE_MIME) || 'null');
    return tr && typeof tr.group === 'string' && typeof tr.trace === 'string' ? tr : null;
  } catch {
    return null;
  }
}

export class ChartStack {
  constructor({ view, source, onData }) {
    this.view = view;
    this.source = source;
    this.onData = onData;
    this.panels = new Map(); // chart id -> ChartPanel
    this.placing = false;
    this.continuous = false; // the next window change comes from a wheel or pan gesture
    this.ready = false; // the log is loaded in the service (no queries before)
    this.timer = null;
    this.list = h('div.chart-list');
    this.slot = h('div.chart-slot', { tabindex: '-1' }, icon('icon-chart'), h('span', 'Drag a trace here for a new chart'));
    this.slot.addEventListener('dragover', (ev) => {
      if (!ev.dataTransfer.types.includes(TRACE_MIME)) return;
      ev.preventDefault();
      this.slot.classList.add('drop-on');
    });
    this.slot.addEventListener('dragleave', () => this.slot.classList.remove('drop-on'));
    this.slot.addEventListener('drop', (ev) => {
      this.slot.classList.remove('drop-on');
      const tr = readTrace(ev);
      if (tr) { ev.preventDefault(); view.addTrace(tr, null); }
    });
    this.el = h('div.chart-stack', this.list, this.slot);
    new ResizeObserver(() => this.resize()).observe(this.list);
    this.seen = new IntersectionObserver((entries) => {
      const now = [];
      for (const e of entries) {
        const p = this.panels.get(Number(e.target.dataset.chart));
        if (!p) continue;
        p.visible = e.isIntersecting;
        if (p.visible && p.stale) now.push(p);
      }
      if (now.length) this.queryPanels(now);
    }, { root: this.el });
  }

  // Makes the charts match the view state (kept charts keep their data).
  sync() {
    const want = new Map(this.view.charts.map((c) => [c.id, c]));
    for (const [id, p] of this.panels) {
      const c = want.get(id);
      if (!c || panelSig(c, this.view) !== p.sig) {
        p.destroy();
        p.el.remove();
        this.panels.delete(id);
      }
    }
    const fresh = [];
    for (const c of this.view.charts) {
      let p = this.panels.get(c.id);
      if (!p) {
        p = new ChartPanel(this, c);
        this.seen.observe(p.el);
        this.panels.set(c.id, p);
        fresh.push(p);
      }
      this.list.appendChild(p.el);
      p.resize(this.width());
    }
    this.slot.classList.toggle('slot-only', !this.view.charts.length);
    // Asked once laid out, so the budget is the width the chart really has.
    if (fresh.length) requestAnimationFrame(() => this.queryPanels(fresh));
  }

  width() {
    return Math.max(200, this.list.clientWidth - 2);
  }

  resize() {
    const w = this.width();
    let changed = false;
    for (const p of this.panels.values()) {
      if (p.u && Math.abs(p.u.width - w) > 1) {
        changed = true;
        p.resize(w);
      }
    }
    if (changed) this.schedule();
  }

  // Whole log, or the whole selected lap.
  wholeWindow() {
    const lapWin = this.lapWindow?.();
    this.view.setWindow(lapWin || null);
  }

  // The window changed: rescale what is held at once; ask for the new window now, or after a
  // quiet time while a wheel or pan gesture goes on.
  windowChanged() {
    const w = this.view.shown();
    for (const p of this.panels.values()) p.setWindow(w);
    const continuous = this.continuous;
    this.continuous = false;
    if (continuous) this.schedule();
    else {
      clearTimeout(this.timer);
      this.queryPanels([...this.panels.values()]);
    }
  }

  schedule() {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.queryPanels([...this.panels.values()]), REQUERY_MS);
  }

  // Charts scrolled out of sight are not asked; they are asked once they come into sight.
  // While a log still loads, `held(group)` tells which groups the program has already; charts of
  // the others wait (stale) until the whole log is there.
  async queryPanels(panels) {
    if (!this.ready) return;
    const w = this.view.window;
    const ready = (p) => p.visible && (!this.held || p.traces.every((t) => this.held(t.group)));
    for (const p of panels) p.stale = !ready(p);
    const done = await Promise.all(panels.filter(ready).map((p) => p.query(w)));
    if (done.some(Boolean)) this.onData?.();
  }

  // Draws the view's cursor on the charts (after a click on the map, or when the pointer left).
  placeCursor() {
    const t = this.view.cursor;
    const panels = [...this.panels.values()].filter((p) => p.u);
    if (panels.some((p) => p.hovered)) return;
    this.placing = true;
    for (const p of panels) p.u.setCursor({ left: t === null ? -10 : p.u.valToPos(t, 'x'), top: HEIGHT / 3 }, true, false);
    this.placing = false;
  }

  // Data of every trace in the charts (for the statistics).
  traceData() {
    const out = [];
    for (const p of this.panels.values()) {
      p.traces.forEach((t, i) => {
        const d = p.data.get(traceKey(t));
        if (d) out.push({ ...t, x: d.x, y: d.y, reduced: d.reduced, unit: p.units[i], color: PALETTE[i % PALETTE.length] });
      });
    }
    return out;
  }

  refreshAll() {
    for (const p of this.panels.values()) {
      p.destroy();
      p.el.remove();
    }
    this.panels.clear();
    this.sync();
  }
}
