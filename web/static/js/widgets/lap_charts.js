// Overlay charts of the lap comparison: one uPlot chart per channel with one line per chosen
// lap (in the lap's colour and dash; the reference dashed and darker), and the delta-time chart
// of every lap against the reference, where the focus lap's loss is filled orange above zero
// and its gain blue below, and values carry their sign. All charts share the x axis of the view
// state (time since the lap start or distance along the reference lap), its window and cursor:
// drag = zoom box (right to left: zoom out), wheel = zoom about the pointer, Shift+wheel = pan,
// double-click = whole lap; the crosshair is shared (uPlot cursor sync).
import uPlot from '/static/vendor/uPlot.esm.js';
import { h, fill } from './dom.js';
import { REF_DASH } from '../state/compare_view.js';
import { NONE } from '../state/format.js';

const HEIGHT = 180;
const DELTA_HEIGHT = 200;
const SYNC_KEY = 'compare';
const PAD = [10, 26, 0, 2]; // room on the right for the last x label
const Y_AXIS_PX = 64;
export const GAIN = '#0072B2';
export const LOSS = '#E69F00';

const nf = (digits, sign = false) => new Intl.NumberFormat(undefined,
  { minimumFractionDigits: digits, maximumFractionDigits: digits, signDisplay: sign ? 'exceptZero' : 'negative' });
const cssVar = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();
export const signedSeconds = (v) => (Number.isFinite(v) ? `${nf(3, true).format(v)} s` : NONE);

// Axis values of the x axis: seconds or metres.
const xFormat = (axis) => (axis === 'distance'
  ? (v) => (Number.isFinite(v) ? `${nf(0).format(v)} m` : NONE)
  : (v) => (Number.isFinite(v) ? `${nf(2).format(v)} s` : NONE));

class LapChart {
  // def (what the chart shows): { id, title, unit, digits, delta (bool) }
  constructor(owner, def) {
    this.owner = owner;
    this.def = def;
    this.series = []; // [{ key, label, color, dash, ref, x, y }]
    this.gen = 0;
    this.loading = false;
    this.title = h('div.cmp-chart-title', def.title);
    this.spinner = h('span.spinner.chart-spinner', { 'aria-hidden': 'true', hidden: true });
    const remove = def.delta ? null : h('button.icon-btn.chart-remove', {
      type: 'button', title: `Remove the ${def.title} chart`, 'aria-label': `Remove the ${def.title} chart`,
      onclick: () => owner.onRemove?.(def.id),
    }, '×');
    this.host = h('div.chart-plot', { tabindex: '0', role: 'img', 'aria-label': `${def.title} of the chosen laps` });
    this.el = h(`section.chart.cmp-chart${def.delta ? '.cmp-delta' : ''}`, { dataset: { chart: String(def.id) } },
      h('header.chart-head', this.title, this.spinner, remove), this.host);
    this.u = null;
  }

  // Points of the widest series (the browser test compares them with the plot width).
  pointCount() {
    return this.series.reduce((m, s) => Math.max(m, s.x.length), 0);
  }

  budget() {
    const css = (this.u ? this.u.bbox.width / devicePixelRatio : (this.host.clientWidth || 600) - Y_AXIS_PX);
    return Math.max(3, Math.floor(css * devicePixelRatio));
  }

  setSeries(series) {
    this.series = series;
    this.make();
  }

  make() {
    const view = this.owner.view;
    const text = cssVar('--text') || '#000';
    const grid = cssVar('--line-soft') || '#ddd';
    const dark = document.documentElement.dataset.theme === 'dark';
    const { digits, unit, delta } = this.def;
    const fmt = delta ? signedSeconds : (v) => (Number.isFinite(v) ? `${nf(digits).format(v)}${unit ? ` ${unit}` : ''}` : NONE);
    const series = [{ label: view.axis === 'distance' ? 'Distance' : 'Time', value: (u, v) => xFormat(view.axis)(v) }];
    for (const s of this.series) {
      series.push({
        label: s.label,
        stroke: s.ref ? (dark ? '#e8edf3' : '#1f2328') : s.color,
        dash: s.ref ? REF_DASH : s.dash,
        width: s.ref ? 2 : 1.75,
        spanGaps: true, // the holes of joined x values are no gaps in the lap
        points: { show: false },
        value: (u, v) => fmt(v),
      });
    }
    const axes = [
      { stroke: text, grid: { stroke: grid, width: 1 }, ticks: { stroke: grid }, font: '12px system-ui', size: 34, space: 72,
        values: (u, vals) => vals.map(xFormat(view.axis)) },
      { stroke: text, grid: { stroke: grid, width: 1 }, ticks: { stroke: grid }, font: '12px system-ui', labelFont: '12px system-ui',
        size: Y_AXIS_PX, label: delta ? 'Δt vs ref (s)' : (unit || ''), labelSize: 18,
        values: delta ? (u, vals) => vals.map((v) => nf(2, true).format(v)) : undefined },
    ];
    const opts = {
      width: Math.max(240, this.owner.width()),
      height: delta ? DELTA_HEIGHT : HEIGHT,
      padding: PAD,
      series,
      axes,
      scales: { x: { time: false, auto: false } },
      legend: { live: true },
      cursor: {
        sync: { key: SYNC_KEY, setSeries: false },
        y: false,
        drag: { x: true, y: false, setScale: false },
        bind: { dblclick: () => () => null },
      },
      hooks: {
        setSelect: [(u) => {
          if (u.select.width > 4) {
            const x0 = u.posToVal(u.select.left, 'x');
            const x1 = u.posToVal(u.select.left + u.select.width, 'x');
            const w = [u.scales.x.min, u.scales.x.max];
            if (Number.isFinite(w[0]) && u.cursor.left <= u.select.left + 1) {
              const span = ((w[1] - w[0]) ** 2) / (x1 - x0);
              const mid = (x0 + x1) / 2;
              view.setWindow([mid - span / 2, mid + span / 2]);
            } else view.setWindow([x0, x1]);
          }
          u.setSelect({ left: 0, top: 0, width: 0, height: 0 }, false);
        }],
        setCursor: [(u) => {
          if (this.owner.placing || u.cursor.left < 0 || !this.hovered) return;
          view.setCursor(u.posToVal(u.cursor.left, 'x'), 'chart');
        }],
      },
    };
    if (delta) opts.hooks.drawSeries = [(u, si) => this.fillGainLoss(u, si)];
    this.u?.destroy();
    fill(this.host);
    this.u = new uPlot(opts, this.aligned(), this.host);
    this.u.over.addEventListener('mouseenter', () => { this.hovered = true; });
    this.u.over.addEventListener('mouseleave', () => { this.hovered = false; requestAnimationFrame(() => this.owner.placeCursor()); });
    this.u.over.addEventListener('dblclick', (ev) => { ev.preventDefault(); view.setWindow(null); });
    this.u.over.addEventListener('wheel', (ev) => this.owner.wheel(ev, this.u), { passive: false });
    // Arrow keys on a focused chart move the cursor by 1/200 of the visible window (Shift: ten times).
    this.host.onkeydown = (ev) => {
      if (ev.key !== 'ArrowLeft' && ev.key !== 'ArrowRight') return;
      const w = this.owner.shown();
      if (!w) return;
      ev.preventDefault();
      const step = ((w[1] - w[0]) / 200) * (ev.shiftKey ? 10 : 1) * (ev.key === 'ArrowLeft' ? -1 : 1);
      const x = Math.min(w[1], Math.max(w[0], (view.cursor ?? w[0]) + step));
      view.setCursor(x, 'key');
    };
    this.setWindow(this.owner.shown());
  }

  aligned() {
    if (!this.series.length) return [new Float64Array(0)];
    if (this.series.length === 1) return [this.series[0].x, this.series[0].y];
    return uPlot.join(this.series.map((s) => [s.x, s.y]));
  }

  // The focus lap's delta filled from zero: orange where it is behind (loss), blue ahead (gain).
  fillGainLoss(u, si) {
    const s = this.series[si - 1];
    if (!s || !s.focus) return;
    const xs = u.data[0];
    const ys = u.data[si];
    const ctx = u.ctx;
    const zero = u.valToPos(0, 'y', true);
    const { left, top, width, height } = u.bbox;
    const path = new Path2D();
    let started = false;
    let lastX = null;
    for (let i = 0; i < xs.length; i++) {
      const v = ys[i];
      if (v === null || v === undefined || !Number.isFinite(v)) continue;
      const px = u.valToPos(xs[i], 'x', true);
      const py = u.valToPos(v, 'y', true);
      if (!started) { path.moveTo(px, zero); started = true; }
      path.lineTo(px, py);
      lastX = px;
    }
    if (!started) return;
    path.lineTo(lastX, zero);
    path.closePath();
    ctx.save();
    ctx.globalAlpha = 0.28;
    for (const [color, y0, y1] of [[LOSS, top, zero], [GAIN, zero, top + height]]) {
      if (y1 <= y0) continue;
      ctx.save();
      ctx.beginPath();
      ctx.rect(left, y0, width, y1 - y0);
      ctx.clip();
      ctx.fillStyle = color;
      ctx.fill(path);
      ctx.restore();
    }
    ctx.restore();
  }

  setWindow(w) {
    if (!this.u) return;
    const x = w || this.owner.extent();
    if (!x) return;
    this.owner.placing = true;
    this.u.setScale('x', { min: x[0], max: x[1] });
    this.owner.placing = false;
  }

  setLoading(on) {
    this.loading = on;
    this.el.classList.toggle('loading', on);
    this.spinner.hidden = !on;
  }

  resize(width) {
    if (this.u && width > 0 && Math.abs(this.u.width - width) > 1) this.u.setSize({ width, height: this.def.delta ? DELTA_HEIGHT : HEIGHT });
  }

  destroy() {
    this.u?.destroy();
    this.u = null;
  }
}

export class LapCharts {
  constructor({ view }) {
    this.view = view;
    this.charts = new Map(); // id -> LapChart (the delta chart has id 'delta')
    this.placing = false;
    this.list = h('div.chart-list');
    this.el = h('div.chart-stack.cmp-charts', this.list);
    new ResizeObserver(() => this.resize()).observe(this.list);
    this.onRemove = null;
    this.onWheelEnd = null;
    this.extentOf = () => null;
  }

  width() {
    return Math.max(240, this.list.clientWidth - 2);
  }

  shown() {
    return this.view.window || this.extent();
  }

  extent() {
    return this.extentOf();
  }

  // Makes the charts match the list of chart definitions (kept charts keep their data).
  sync(defs) {
    const want = new Set(defs.map((s) => s.id));
    for (const [id, c] of this.charts) {
      if (!want.has(id)) { c.destroy(); c.el.remove(); this.charts.delete(id); }
    }
    const fresh = [];
    for (const def of defs) {
      let c = this.charts.get(def.id);
      if (!c) {
        c = new LapChart(this, def);
        this.charts.set(def.id, c);
        fresh.push(c);
      }
      this.list.appendChild(c.el);
    }
    for (const c of fresh) c.make();
    return fresh;
  }

  get(id) {
    return this.charts.get(id);
  }

  resize() {
    const w = this.width();
    for (const c of this.charts.values()) c.resize(w);
  }

  windowChanged() {
    const w = this.shown();
    for (const c of this.charts.values()) c.setWindow(w);
  }

  // Wheel: zoom about the pointer, Shift+wheel: pan; the data is asked again after a pause.
  wheel(ev, u) {
    const w = this.shown();
    if (!w) return;
    ev.preventDefault();
    const span = w[1] - w[0];
    if (ev.shiftKey || Math.abs(ev.deltaX) > Math.abs(ev.deltaY)) {
      const d = Math.sign(ev.deltaY || ev.deltaX) * span * 0.1;
      this.view.setWindow([w[0] + d, w[1] + d]);
      return;
    }
    const rect = u.over.getBoundingClientRect();
    const at = u.posToVal(ev.clientX - rect.left, 'x');
    const f = ev.deltaY < 0 ? 0.8 : 1.25;
    this.view.setWindow([at - (at - w[0]) * f, at + (w[1] - at) * f]);
  }

  placeCursor() {
    const x = this.view.cursor;
    const charts = [...this.charts.values()].filter((c) => c.u);
    if (charts.some((c) => c.hovered)) return;
    this.placing = true;
    for (const c of charts) c.u.setCursor({ left: x === null ? -10 : c.u.valToPos(x, 'x'), top: 20 }, true, false);
    this.placing = false;
  }

  remakeAll() {
    for (const c of this.charts.values()) c.make();
  }
}
