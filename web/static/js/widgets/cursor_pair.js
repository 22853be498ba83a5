// Dual cursors A and B on the charts: a click in a chart pins A, Shift+click pins B (keys "a" and
// "b" on a focused chart pin them at the cursor; Esc clears them). Both are drawn on every chart
// with the span between them shaded, and a panel lists Δt and, for every charted trace, its values
// at A and B, their difference and minimum, maximum and mean of all samples between them. Values
// and statistics come from the logdata service at full resolution (the charts hold reduced data).
import { h, fill } from './dom.js';
import { NONE } from '../state/format.js';
import { display } from '../state/units.js';
import { PALETTE } from './chart_stack.js';
import { addShortcuts } from './shortcut_sheet.js';

addShortcuts('Logdata', [
  ['click · Shift+click', 'charts: pin cursor A · cursor B'],
  ['a · b', 'focused chart: pin A · B at the cursor'],
]);

const CLICK_PX = 4;

const nf = (d, sign = 'negative') => new Intl.NumberFormat(undefined, { minimumFractionDigits: d, maximumFractionDigits: d, signDisplay: sign });

export class CursorPair {
  // stack: the ChartStack; source: AnalysisSource; view: LogdataView.
  constructor({ view, stack, source }) {
    this.view = view;
    this.stack = stack;
    this.source = source;
    this.gen = 0;
    this.rows = []; // the measurement as shown (the browser test reads it)
    this.dt = h('p.ab-dt');
    this.hint = h('p.ab-hint', 'Click a chart to pin cursor A, Shift+click to pin B (keys A and B on a focused chart).');
    this.table = h('table.stats-table.ab-table');
    const clear = h('button.link-btn.ab-clear', { type: 'button', onclick: () => view.setPins(null, null) }, 'Clear');
    this.el = h('section.ab-box', { 'aria-label': 'Measurement between cursors A and B', hidden: true },
      h('div.ab-head', h('h2.stats-title', 'Cursors A ↔ B'), clear), this.dt, this.hint, this.table);
    this.live = h('p.sr-only', { 'aria-live': 'polite' });
    this.el.appendChild(this.live);
    this.bind();
  }

  bind() {
    let down = null;
    const el = this.stack.el;
    el.addEventListener('mousedown', (ev) => { down = ev.target.closest('.u-over') ? [ev.clientX, ev.clientY] : null; }, true);
    el.addEventListener('click', (ev) => {
      const over = ev.target.closest('.u-over');
      if (!over || !down || Math.hypot(ev.clientX - down[0], ev.clientY - down[1]) > CLICK_PX) return;
      const p = this.panelOf(over);
      if (!p || ev.detail > 1) return;
      // A double-click shows the whole log: the pin its first click set is taken back then.
      this.beforeClick = [this.view.pinA, this.view.pinB];
      const t = p.u.posToVal(ev.clientX - over.getBoundingClientRect().left, 'x');
      this.pin(ev.shiftKey ? 'b' : 'a', t);
    });
    el.addEventListener('dblclick', (ev) => {
      if (!ev.target.closest('.u-over') || !this.beforeClick) return;
      this.view.setPins(...this.beforeClick);
      this.beforeClick = null;
    });
    el.addEventListener('keydown', (ev) => {
      if (ev.ctrlKey || ev.metaKey || ev.altKey || !ev.target.closest('.chart-plot')) return;
      const k = ev.key.toLowerCase();
      if ((k === 'a' || k === 'b') && this.view.cursor !== null) {
        ev.preventDefault();
        this.pin(k, this.view.cursor);
      }
    });
  }

  panelOf(over) {
    for (const p of this.stack.panels.values()) if (p.u && p.u.over === over) return p;
    return null;
  }

  pin(which, t) {
    if (!Number.isFinite(t)) return;
    if (which === 'a') this.view.setPins(t, this.view.pinA === null ? null : this.view.pinB);
    else this.view.setPins(this.view.pinA, t);
  }

  // The pins on every chart (after a window change, new charts or new data).
  drawMarks() {
    const { pinA, pinB } = this.view;
    for (const p of this.stack.panels.values()) {
      if (!p.u) continue;
      const over = p.u.over;
      let marks = over.querySelector('.ab-marks');
      if (!marks) {
        marks = h('div.ab-marks', { 'aria-hidden': 'true' });
        over.appendChild(marks);
      }
      const pos = (t) => (t === null ? null : p.u.valToPos(t, 'x'));
      const a = pos(pinA);
      const b = pos(pinB);
      const w = over.clientWidth;
      const inside = (x) => x !== null && x >= 0 && x <= w;
      const parts = [];
      if (a !== null && b !== null) {
        const l = Math.max(0, Math.min(a, b));
        const r = Math.min(w, Math.max(a, b));
        if (r > l) parts.push(h('div.ab-span', { style: `left:${l}px;width:${r - l}px` }));
      }
      if (inside(a)) parts.push(h('div.ab-mark.ab-a', { style: `left:${a}px` }, h('span', 'A')));
      if (inside(b)) parts.push(h('div.ab-mark.ab-b', { style: `left:${b}px` }, h('span', 'B')));
      fill(marks, parts);
    }
  }

  // The measurement panel: asked anew when the pins or the charted traces change.
  async update() {
    const gen = ++this.gen;
    const { pinA, pinB } = this.view;
    this.el.hidden = pinA === null;
    this.drawMarks();
    if (pinA === null) {
      this.rows = [];
      fill(this.table);
      return;
    }
    // Every charted trace, whether its chart holds data yet or not.
    const traces = this.view.charts.flatMap((c) => c.traces.map((t, i) => ({ ...t, unit: display(t.trace, this.view.asLogged), color: PALETTE[i % PALETTE.length] })));
    const times = pinB === null ? [pinA] : [pinA, pinB];
    const t0 = Math.min(...times);
    const t1 = Math.max(...times);
    this.dt.textContent = pinB === null
      ? `A ${nf(3).format(pinA)} s`
      : `A ${nf(3).format(pinA)} s · B ${nf(3).format(pinB)} s · Δt ${nf(3, 'exceptZero').format(pinB - pinA)} s`;
    this.hint.hidden = pinB !== null;
    // Values at the pins, one request per group; statistics between them per trace.
    const groups = new Map();
    for (const d of traces) {
      if (!groups.has(d.group)) groups.set(d.group, []);
      if (!groups.get(d.group).includes(d.trace)) groups.get(d.group).push(d.trace);
    }
    let answers;
    try {
      answers = await Promise.all([
        Promise.all([...groups].map(([g, ts]) => this.source.values(g, ts, times).then((v) => [g, ts, v]))),
        Promise.all(traces.map((d) => (pinB === null ? null : this.source.windowStats(d, t0, t1)))),
      ]);
    } catch (e) {
      if (gen !== this.gen) return;
      fill(this.table, h('tbody', h('tr', h('td.stats-empty', `No measurement: ${e.message}`))));
      return;
    }
    if (gen !== this.gen) return;
    const [valueSets, stats] = answers;
    const valueOf = (d, k) => {
      const set = valueSets.find(([g]) => g === d.group);
      const i = set ? set[1].indexOf(d.trace) : -1;
      const v = i >= 0 && set[2][i] ? set[2][i][k] : NaN;
      return Number.isFinite(v) ? v * d.unit.scale : null;
    };
    this.rows = traces.map((d, i) => {
      const s = stats[i];
      const sc = (x) => (s && Number.isFinite(x) ? x * d.unit.scale : null);
      const a = valueOf(d, 0);
      const b = pinB === null ? null : valueOf(d, 1);
      return {
        group: d.group, trace: d.trace, unit: d.unit, color: d.color,
        a, b, delta: a !== null && b !== null ? b - a : null, min: sc(s?.min), max: sc(s?.max), avg: sc(s?.avg),
      };
    });
    this.render();
  }

  render() {
    const head = ['A', 'B', 'Δ', 'min', 'max', 'avg'];
    const body = this.rows.map((r) => {
      const f = nf(r.unit.digits);
      const fd = nf(r.unit.digits, 'exceptZero');
      const fmt = (v, ff = f) => (v === null || v === undefined ? NONE : ff.format(v));
      return h('tr', { dataset: { trace: `${r.group}/${r.trace}` } },
        h('th', { scope: 'row' }, h('span.chart-swatch', { style: `--c:${r.color}`, 'aria-hidden': 'true' }), r.trace,
          r.unit.unit ? h('span.stats-unit', ` ${r.unit.unit}`) : null),
        h('td', fmt(r.a)), h('td', fmt(r.b)), h('td', fmt(r.delta, fd)), h('td', fmt(r.min)), h('td', fmt(r.max)), h('td', fmt(r.avg)));
    });
    fill(this.table, body.length
      ? [h('thead', h('tr', h('th', ''), head.map((c) => h('th', { scope: 'col' }, c)))), h('tbody', body)]
      : h('tbody', h('tr', h('td.stats-empty', 'Chart a trace to measure it'))));
    this.live.textContent = this.dt.textContent;
  }
}
