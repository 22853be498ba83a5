// XY plot of any two traces (lateral against longitudinal acceleration gives the g-g diagram)
// over the visible window, with the cursor marked. The program reduces the window to the occupied
// cells of a grid as fine as the plot's pixels allow (3 px cells), so a redraw never carries more
// points than the plot can show; denser cells are drawn more opaque. A trace of another group is
// interpolated onto the x trace's time.
import { h, fill } from './dom.js';
import { display } from '../state/units.js';
import { NONE } from '../state/format.js';

const CELL_PX = 3;
const HEIGHT = 280;
const PAD = { l: 56, r: 12, t: 10, b: 40 };
const REQUERY_MS = 150;
// Preferred pair: lateral against longitudinal acceleration.
const DEFAULT_PAIRS = [['AccelY', 'AccelX'], ['Acc_y', 'Acc_x']];

const cssVar = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();
const nf = (d) => new Intl.NumberFormat(undefined, { minimumFractionDigits: d, maximumFractionDigits: d, signDisplay: 'negative' });

// Tick values at 1/2/5 steps covering [lo, hi].
export function ticks(lo, hi, count = 5) {
  if (!(hi > lo)) return [lo];
  const raw = (hi - lo) / count;
  const p = 10 ** Math.floor(Math.log10(raw));
  const m = raw / p;
  const step = (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
  const out = [];
  for (let v = Math.ceil(lo / step) * step; v <= hi + step * 1e-9; v += step) out.push(Math.abs(v) < step * 1e-9 ? 0 : v);
  return out;
}

const keyOf = (tr) => (tr ? `${tr.group}/${tr.trace}` : '');
const parseKey = (v) => {
  const i = v.indexOf('/');
  return i > 0 ? { group: v.slice(0, i), trace: v.slice(i + 1) } : null;
};

export class XYPlot {
  constructor({ view, source }) {
    this.view = view;
    this.source = source;
    this.x = null;
    this.y = null;
    this.data = null; // last answer, values in display units
    this.cursorXY = null; // [x, y] display values at the cursor
    this.gen = 0;
    this.cursorBusy = false;
    this.cursorPending = false;
    this.timer = null;
    this.selX = h('select.input.xy-select', { 'aria-label': 'XY plot: x trace' });
    this.selY = h('select.input.xy-select', { 'aria-label': 'XY plot: y trace' });
    for (const s of [this.selX, this.selY]) s.addEventListener('change', () => this.choose(parseKey(this.selX.value), parseKey(this.selY.value)));
    this.canvas = h('canvas.xy-canvas', { role: 'img', tabindex: '0' });
    this.caption = h('p.xy-caption', { 'aria-live': 'polite' });
    this.el = h('details.xy-panel', { open: true },
      h('summary.xy-summary', 'XY plot'),
      h('div.xy-controls', h('label.xy-label', h('span', 'x'), this.selX), h('label.xy-label', h('span', 'y'), this.selY)),
      this.canvas, this.caption);
    this.el.addEventListener('toggle', () => this.schedule(0));
    new ResizeObserver(() => this.schedule()).observe(this.el);
  }

  setStructure(structure) {
    const options = () => Object.entries(structure || {}).map(([g, traces]) => h('optgroup', { label: g },
      traces.filter((t) => t !== 'Time').map((t) => h('option', { value: `${g}/${t}` }, t))));
    fill(this.selX, h('option', { value: '' }, NONE), options());
    fill(this.selY, h('option', { value: '' }, NONE), options());
    const has = (tr) => tr && Array.isArray(structure[tr.group]) && structure[tr.group].includes(tr.trace);
    let x = has(this.x) ? this.x : null;
    let y = has(this.y) ? this.y : null;
    if (!x || !y) {
      for (const [a, b] of DEFAULT_PAIRS) {
        const g = Object.keys(structure || {}).find((k) => structure[k].includes(a) && structure[k].includes(b));
        if (g) { x = { group: g, trace: a }; y = { group: g, trace: b }; break; }
      }
    }
    this.choose(x, y);
  }

  choose(x, y) {
    this.x = x;
    this.y = y;
    this.selX.value = keyOf(x);
    this.selY.value = keyOf(y);
    this.data = null;
    this.cursorXY = null;
    this.schedule(0);
    this.cursorChanged();
  }

  // A new window or size: ask again after a quiet time (at once with ms = 0).
  schedule(ms = REQUERY_MS) {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.query(), ms);
  }

  size() {
    const w = Math.max(200, this.el.clientWidth - 4);
    return { w, hgt: HEIGHT };
  }

  async query() {
    if (!this.el.open || !this.view.log) return;
    const gen = ++this.gen;
    if (!this.x || !this.y) {
      this.data = null;
      this.draw();
      return;
    }
    const { w, hgt } = this.size();
    const cols = Math.max(1, Math.floor((w - PAD.l - PAD.r) / CELL_PX));
    const rows = Math.max(1, Math.floor((hgt - PAD.t - PAD.b) / CELL_PX));
    const win = this.view.window;
    try {
      const r = await this.source.xyPlot(this.x, this.y, win ? win[0] : null, win ? win[1] : null, cols, rows);
      if (gen !== this.gen) return;
      const ux = display(this.x.trace, this.view.asLogged);
      const uy = display(this.y.trace, this.view.asLogged);
      const scale = (a, s) => (s === 1 ? a : a.map((v) => v * s));
      this.data = { x: scale(r.x, ux.scale), y: scale(r.y, uy.scale), count: r.count, len: r.len, ux, uy, cols, rows };
      this.error = null;
    } catch (e) {
      if (gen !== this.gen) return;
      this.data = null;
      this.error = e.message;
    }
    this.draw();
  }

  // The cursor's position: the traces' values at the cursor time. One request at a time: a cursor
  // that moves meanwhile (hover) is asked for once the answer is in, so the requests never pile up.
  async cursorChanged() {
    if (this.cursorBusy) {
      this.cursorPending = true;
      return;
    }
    const t = this.view.cursor;
    if (t === null || !this.x || !this.y || !this.el.open) {
      this.cursorXY = null;
      this.cursorT = null;
      this.draw();
      return;
    }
    const x = this.x;
    const y = this.y;
    this.cursorBusy = true;
    let xyAt = null;
    try {
      let vx;
      let vy;
      if (x.group === y.group) [vx, vy] = (await this.source.values(x.group, [x.trace, y.trace], [t])).map((v) => v[0]);
      else [vx, vy] = await Promise.all([x, y].map((tr) => this.source.values(tr.group, [tr.trace], [t]).then((v) => v[0]?.[0])));
      if (Number.isFinite(vx) && Number.isFinite(vy)) xyAt = [vx * display(x.trace, this.view.asLogged).scale, vy * display(y.trace, this.view.asLogged).scale];
    } catch {
      xyAt = null;
    } finally {
      this.cursorBusy = false;
    }
    if (x === this.x && y === this.y) {
      this.cursorXY = xyAt;
      this.cursorT = t;
      this.draw();
    }
    if (this.cursorPending || t !== this.view.cursor) {
      this.cursorPending = false;
      this.cursorChanged();
    }
  }

  // Value range of the plot: the points and the cursor, padded by 5 %.
  bounds() {
    const d = this.data;
    let [x0, x1, y0, y1] = [Infinity, -Infinity, Infinity, -Infinity];
    for (let i = 0; i < d.x.length; i++) {
      x0 = Math.min(x0, d.x[i]); x1 = Math.max(x1, d.x[i]);
      y0 = Math.min(y0, d.y[i]); y1 = Math.max(y1, d.y[i]);
    }
    if (this.cursorXY) {
      x0 = Math.min(x0, this.cursorXY[0]); x1 = Math.max(x1, this.cursorXY[0]);
      y0 = Math.min(y0, this.cursorXY[1]); y1 = Math.max(y1, this.cursorXY[1]);
    }
    const pad = (a, b) => { const p = (b - a) * 0.05 || Math.abs(a) * 0.05 || 1; return [a - p, b + p]; };
    return [...pad(x0, x1), ...pad(y0, y1)];
  }

  draw() {
    const { w, hgt } = this.size();
    const dpr = window.devicePixelRatio || 1;
    const c = this.canvas;
    c.style.width = `${w}px`;
    c.style.height = `${hgt}px`;
    c.width = Math.round(w * dpr);
    c.height = Math.round(hgt * dpr);
    const ctx = c.getContext('2d');
    ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
    const text = cssVar('--text') || '#000';
    const line = cssVar('--line-soft') || '#ddd';
    const muted = cssVar('--muted') || '#666';
    ctx.font = '12px system-ui';
    const d = this.data;
    if (!d || !d.x.length) {
      ctx.fillStyle = muted;
      ctx.textAlign = 'center';
      ctx.fillText(this.error ? `No XY data: ${this.error}` : (!this.x || !this.y ? 'Choose an x and a y trace' : 'No samples in this window'), w / 2, hgt / 2);
      this.caption.textContent = '';
      c.setAttribute('aria-label', 'XY plot without data');
      return;
    }
    const [x0, x1, y0, y1] = this.bounds();
    const pw = w - PAD.l - PAD.r;
    const ph = hgt - PAD.t - PAD.b;
    const px = (v) => PAD.l + ((v - x0) / (x1 - x0)) * pw;
    const py = (v) => PAD.t + ph - ((v - y0) / (y1 - y0)) * ph;
    this.toPixel = (vx, vy) => [px(vx), py(vy)];
    // Grid, ticks and axis titles.
    ctx.strokeStyle = line;
    ctx.lineWidth = 1;
    ctx.fillStyle = text;
    const fx = nf(d.ux.digits);
    const fy = nf(d.uy.digits);
    ctx.textAlign = 'center';
    ctx.textBaseline = 'top';
    for (const v of ticks(x0, x1)) {
      const X = Math.round(px(v)) + 0.5;
      ctx.beginPath(); ctx.moveTo(X, PAD.t); ctx.lineTo(X, PAD.t + ph); ctx.stroke();
      ctx.fillText(fx.format(v), X, PAD.t + ph + 4);
    }
    ctx.textAlign = 'right';
    ctx.textBaseline = 'middle';
    for (const v of ticks(y0, y1)) {
      const Y = Math.round(py(v)) + 0.5;
      ctx.beginPath(); ctx.moveTo(PAD.l, Y); ctx.lineTo(PAD.l + pw, Y); ctx.stroke();
      ctx.fillText(fy.format(v), PAD.l - 4, Y);
    }
    ctx.textAlign = 'center';
    ctx.textBaseline = 'bottom';
    ctx.fillText(`${this.x.trace}${d.ux.unit ? ` ${d.ux.unit}` : ''}`, PAD.l + pw / 2, hgt - 2);
    ctx.save();
    ctx.translate(12, PAD.t + ph / 2);
    ctx.rotate(-Math.PI / 2);
    ctx.textBaseline = 'top';
    ctx.fillText(`${this.y.trace}${d.uy.unit ? ` ${d.uy.unit}` : ''}`, 0, -8);
    ctx.restore();
    // Points: one square per occupied cell, more opaque where more samples fell.
    const accent = document.documentElement.dataset.theme === 'dark' ? '#56B4E9' : '#0072B2';
    ctx.fillStyle = accent;
    let maxCount = 1;
    for (const k of d.count) maxCount = Math.max(maxCount, k);
    const lm = Math.log1p(maxCount);
    for (let i = 0; i < d.x.length; i++) {
      ctx.globalAlpha = 0.35 + 0.65 * (Math.log1p(d.count[i]) / lm);
      ctx.fillRect(px(d.x[i]) - CELL_PX / 2, py(d.y[i]) - CELL_PX / 2, CELL_PX, CELL_PX);
    }
    ctx.globalAlpha = 1;
    // The cursor: a ring with a cross, in the map marker's colour.
    if (this.cursorXY) {
      const [cx, cy] = [px(this.cursorXY[0]), py(this.cursorXY[1])];
      ctx.strokeStyle = '#D55E00';
      ctx.lineWidth = 2.5;
      ctx.beginPath(); ctx.arc(cx, cy, 7, 0, 2 * Math.PI); ctx.stroke();
      ctx.beginPath(); ctx.moveTo(cx - 11, cy); ctx.lineTo(cx + 11, cy); ctx.moveTo(cx, cy - 11); ctx.lineTo(cx, cy + 11); ctx.stroke();
    }
    const at = this.cursorXY ? ` · cursor at ${fx.format(this.cursorXY[0])}, ${fy.format(this.cursorXY[1])}` : '';
    this.caption.textContent = `${d.len} samples in ${d.x.length} cells${at}`;
    c.setAttribute('aria-label', `XY plot of ${this.y.trace} against ${this.x.trace}: ${this.caption.textContent}`);
  }
}
