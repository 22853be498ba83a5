// The track coloured by a channel (speed, brake, lean angle…): the values of the channel at the
// track's points are drawn on one canvas in a perceptually uniform colour scale, with a legend of
// the range and unit. Only the part of the track in the visible window is coloured, and the scale
// spans that window's values, so zooming into a corner shows its own range; the rest of the track
// stays faded underneath. Segments are merged to the screen's resolution and batched by colour bin:
// a few dozen strokes, not one per segment, so a 36 000-point track recolours in milliseconds.
import * as L from '/static/vendor/leaflet-src.esm.js';
import { h, fill } from './dom.js';
import { scaleBins, binOf, scaleGradient } from '../state/colour_scale.js';
import { display } from '../state/units.js';
import { NONE } from '../state/format.js';

const BINS = 64;
const LINE_PX = 4;
const CASING_PX = 7;
// Track points closer than this on screen (CSS px) are drawn as one segment.
const MERGE_PX = 2;
// Screen cells (CSS px) of the duplicate test, and their range around the view.
const CELL_PX = 2;
const CELL_OFFSET = 1024;
const CELL_RANGE = 4096;
const VIEW_PAD = 8;
// Bins drawn from the middle of the scale outwards: where the track overlaps itself (laps on the
// same road, a crossing) the extremes, the slowest and fastest points, stay on top.
const BIN_ORDER = Array.from({ length: BINS }, (_, b) => b).sort((a, b) => Math.abs(a - (BINS - 1) / 2) - Math.abs(b - (BINS - 1) / 2));
const PANE = 'trackColourPane';
const NONE_VALUE = '';

const nf = (d) => new Intl.NumberFormat(undefined, { minimumFractionDigits: d, maximumFractionDigits: d, signDisplay: 'negative' });

export class TrackColour {
  // trackMap: the TrackMap widget; values(channel, times) resolves with the channel's values at
  // those times; shown() gives the visible window [t0, t1] (or null).
  constructor({ trackMap, values, shown, asLogged = () => false }) {
    this.asLogged = asLogged;
    this.tm = trackMap;
    this.fetchValues = values;
    this.shown = shown;
    this.channel = null; // { group, trace }
    this.v = null; // Float64Array: display values at the track points
    this.unit = { unit: '', scale: 1, digits: 2 };
    this.range = null; // [min, max] of the coloured part
    this.gen = 0;
    this.colours = scaleBins(BINS);
    this.select = h('select.input.tc-select', { 'aria-label': 'Colour the track by' });
    this.select.addEventListener('change', () => this.choose(this.select.value));
    this.minEl = h('span.tc-min');
    this.maxEl = h('span.tc-max');
    this.nameEl = h('span.tc-name');
    this.legend = h('div.tc-legend', { role: 'img', hidden: true },
      this.nameEl, h('span.tc-bar', { style: `background:${scaleGradient()}`, 'aria-hidden': 'true' }),
      h('span.tc-range', this.minEl, this.maxEl));
    this.el = h('div.tc-box', h('label.tc-label', h('span', 'Colour'), this.select), this.legend);
    this.canvas = null;
    this.proj = null; // projected track points of one zoom: { zoom, xy: Float64Array }
    this.drawMs = 0; // time of the last drawing (the browser test prints it)
  }

  // The channels the log has, grouped as in the channel tree.
  setStructure(structure) {
    const keep = this.channel ? `${this.channel.group}/${this.channel.trace}` : NONE_VALUE;
    const groups = Object.entries(structure || {}).map(([g, traces]) => h('optgroup', { label: g },
      traces.filter((t) => t !== 'Time').map((t) => h('option', { value: `${g}/${t}` }, `${t}${display(t, this.asLogged()).unit ? ` (${display(t, this.asLogged()).unit})` : ''}`))));
    fill(this.select, h('option', { value: NONE_VALUE }, 'Single colour'), groups);
    this.select.value = keep;
    if (this.select.value !== keep) this.choose(NONE_VALUE);
  }

  // value "Group/Trace", or '' for the plain track.
  async choose(value) {
    const i = value.indexOf('/');
    this.channel = i > 0 ? { group: value.slice(0, i), trace: value.slice(i + 1) } : null;
    if (this.select.value !== value) this.select.value = value;
    await this.trackChanged();
  }

  // The track or the channel changed: fetch the channel's values at the track points.
  async trackChanged() {
    const gen = ++this.gen;
    this.v = null;
    this.proj = null;
    if (!this.channel || !this.tm.t) {
      this.clear();
      return;
    }
    this.unit = display(this.channel.trace, this.asLogged());
    let v;
    try {
      v = await this.fetchValues(this.channel, this.tm.t);
    } catch {
      v = null;
    }
    if (gen !== this.gen) return;
    if (!v || v.length !== this.tm.t.length) {
      this.clear();
      return;
    }
    if (this.unit.scale !== 1) v = v.map((x) => x * this.unit.scale);
    this.setValues(v);
  }

  // Display values at the track points (also used by the browser test's figure).
  setValues(v) {
    this.v = v;
    this.ensureCanvas();
    this.tm.muted = true;
    this.tm.restyle();
    this.draw();
  }

  clear() {
    this.v = null;
    this.range = null;
    this.legend.hidden = true;
    if (this.tm.muted) {
      this.tm.muted = false;
      this.tm.restyle();
    }
    if (this.canvas) this.canvas.getContext('2d').clearRect(0, 0, this.canvas.width, this.canvas.height);
  }

  ensureCanvas() {
    const m = this.tm.map;
    if (!m || (this.canvas && this.canvasMap === m)) return;
    const pane = m.getPane(PANE) || m.createPane(PANE);
    pane.style.zIndex = 390; // over the track, under the cursor marker
    pane.style.pointerEvents = 'none';
    this.canvas = L.DomUtil.create('canvas', 'tc-canvas leaflet-zoom-animated', pane);
    this.canvasMap = m;
    m.on('moveend zoomend resize viewreset', () => this.draw());
    // An animated zoom scales the drawing along with the map until it is drawn anew at its end.
    m.on('zoomanim', (e) => this.followZoom(e.center, e.zoom));
  }

  // Moves and scales the canvas as the map does during a zoom animation (the drawing is of the
  // view at drawCenter/drawZoom).
  followZoom(center, zoom) {
    const m = this.tm.map;
    if (!this.canvas || !this.drawCenter || typeof m._getNewPixelOrigin !== 'function') {
      if (this.canvas) this.canvas.style.visibility = 'hidden';
      return;
    }
    const scale = m.getZoomScale(zoom, this.drawZoom);
    const half = m.getSize().multiplyBy(0.5);
    const offset = half.multiplyBy(-scale).add(m.project(this.drawCenter, zoom)).subtract(m._getNewPixelOrigin(center, zoom));
    L.DomUtil.setTransform(this.canvas, offset, scale);
  }

  // Index range of the track points in the visible window.
  windowRange() {
    const t = this.tm.t;
    const w = this.shown();
    if (!w) return [0, t.length - 1];
    let i0 = 0;
    while (i0 < t.length && t[i0] < w[0]) i0++;
    let i1 = t.length - 1;
    while (i1 >= 0 && t[i1] > w[1]) i1--;
    return [i0, i1];
  }

  // Track points projected to pixels at the map's zoom (kept until the zoom changes). The map's
  // projection is affine (a flat metric grid), so three projected points give all others.
  projected() {
    const m = this.tm.map;
    const zoom = m.getZoom();
    const pts = this.tm.pts;
    if (this.proj && this.proj.zoom === zoom && this.proj.pts === pts) return this.proj.xy;
    const o = m.project([0, 0], zoom);
    const ex = m.project([0, 1], zoom);
    const ey = m.project([1, 0], zoom);
    const [axx, axy, ayx, ayy] = [ex.x - o.x, ey.x - o.x, ex.y - o.y, ey.y - o.y];
    const xy = new Float64Array(pts.length * 2);
    for (let i = 0; i < pts.length; i++) {
      const [lat, lng] = pts[i];
      xy[2 * i] = o.x + axx * lng + axy * lat;
      xy[2 * i + 1] = o.y + ayx * lng + ayy * lat;
    }
    this.proj = { zoom, pts, xy };
    return xy;
  }

  // Segments to draw in [i0, i1] as { a, b, bin } arrays (from track point a to b, colour bin):
  // - consecutive points closer than MERGE_PX on screen are joined into one segment coloured by
  //   the mean of their values, and a missing value breaks the line;
  // - segments outside the view (box x0, y0, x1, y1 in projected pixels) are left out;
  // - a segment whose ends fall into the same CELL_PX cells as one already drawn in the same
  //   colour is left out (laps on the same road at the same speed draw the same pixels).
  // So the strokes stay near the number of pixels the track covers, however many points it has.
  segments(xy, i0, i1, lo, span, view) {
    const v = this.v;
    const n = Math.max(0, i1 - i0);
    const A = new Int32Array(n);
    const Bn = new Int32Array(n);
    const bin = new Int16Array(n);
    const seen = new Set();
    const [vx0, vy0, vx1, vy1] = view;
    let k = 0;
    let a = -1;
    let sum = 0;
    let cnt = 0;
    const cell = (c, o) => Math.floor((c - o) / CELL_PX) + CELL_OFFSET;
    const emit = (from, to) => {
      const ax = xy[2 * from];
      const ay = xy[2 * from + 1];
      const bx = xy[2 * to];
      const by = xy[2 * to + 1];
      if (Math.max(ax, bx) < vx0 || Math.min(ax, bx) > vx1 || Math.max(ay, by) < vy0 || Math.min(ay, by) > vy1) return;
      const b = binOf(span > 0 ? (sum / cnt - lo) / span : 0.5, BINS);
      const cells = [cell(ax, vx0), cell(ay, vy0), cell(bx, vx0), cell(by, vy0)];
      if (cells.every((c) => c >= 0 && c < CELL_RANGE)) {
        const key = (((cells[0] * CELL_RANGE + cells[1]) * CELL_RANGE + cells[2]) * CELL_RANGE + cells[3]) * BINS + b;
        if (seen.has(key)) return;
        seen.add(key);
      }
      A[k] = from;
      Bn[k] = to;
      bin[k] = b;
      k++;
    };
    const min2 = MERGE_PX * MERGE_PX;
    for (let i = i0; i <= i1; i++) {
      const val = v[i];
      if (!Number.isFinite(val)) {
        if (a >= 0 && i - 1 > a) emit(a, i - 1);
        a = -1;
        continue;
      }
      if (a < 0) {
        a = i;
        sum = val;
        cnt = 1;
        continue;
      }
      const dx = xy[2 * i] - xy[2 * a];
      const dy = xy[2 * i + 1] - xy[2 * a + 1];
      if (dx * dx + dy * dy < min2 && i < i1) {
        sum += val;
        cnt++;
        continue;
      }
      emit(a, i);
      a = i;
      sum = val;
      cnt = 1;
    }
    return { a: A.subarray(0, k), b: Bn.subarray(0, k), bin: bin.subarray(0, k) };
  }

  draw() {
    const m = this.tm.map;
    if (!this.canvas || !m || !this.v || !this.tm.pts || this.v.length !== this.tm.pts.length) return;
    const t0 = performance.now();
    const size = m.getSize();
    const dpr = window.devicePixelRatio || 1;
    const topLeft = m.containerPointToLayerPoint([0, 0]);
    L.DomUtil.setPosition(this.canvas, topLeft);
    this.canvas.style.visibility = '';
    this.drawCenter = m.getCenter();
    this.drawZoom = m.getZoom();
    const cw = Math.round(size.x * dpr);
    const ch = Math.round(size.y * dpr);
    // A new size reallocates the canvas; the same size is only cleared.
    if (this.canvas.width !== cw || this.canvas.height !== ch) {
      this.canvas.style.width = `${size.x}px`;
      this.canvas.style.height = `${size.y}px`;
      this.canvas.width = cw;
      this.canvas.height = ch;
    }
    const ctx = this.canvas.getContext('2d');
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, cw, ch);
    // Absolute pixel coordinates of the zoom to canvas pixels.
    const origin = m.getPixelOrigin();
    const ox = origin.x + topLeft.x;
    const oy = origin.y + topLeft.y;
    ctx.setTransform(dpr, 0, 0, dpr, -ox * dpr, -oy * dpr);
    // Butt caps: round ones cost a polygon per segment; the casing covers the joins.
    ctx.lineCap = 'butt';
    ctx.lineJoin = 'round';

    const v = this.v;
    const [i0, i1] = this.windowRange();
    let lo = Infinity;
    let hi = -Infinity;
    for (let i = i0; i <= i1; i++) {
      if (v[i] < lo) lo = v[i];
      if (v[i] > hi) hi = v[i];
    }
    this.range = lo <= hi ? [lo, hi] : null;
    this.renderLegend();
    if (!this.range || i1 <= i0) {
      this.drawMs = performance.now() - t0;
      return;
    }
    const t1 = performance.now();
    const xy = this.projected();
    const seg = this.segments(xy, i0, i1, lo, hi - lo, [ox - VIEW_PAD, oy - VIEW_PAD, ox + size.x + VIEW_PAD, oy + size.y + VIEW_PAD]);
    const t2 = performance.now();
    const nSeg = seg.a.length;
    // Counting sort of the segments by colour bin: one stroke per bin.
    const { bin } = seg;
    const start = new Int32Array(BINS + 1);
    for (let s = 0; s < nSeg; s++) start[bin[s] + 1]++;
    for (let b = 1; b <= BINS; b++) start[b] += start[b - 1];
    const order = new Int32Array(nSeg);
    const at = start.slice();
    for (let s = 0; s < nSeg; s++) order[at[bin[s]]++] = s;

    const line = (from, to, list) => {
      let end = -1;
      for (let k = from; k < to; k++) {
        const s = list ? list[k] : k;
        const a = seg.a[s];
        if (a !== end) ctx.moveTo(xy[2 * a], xy[2 * a + 1]);
        end = seg.b[s];
        ctx.lineTo(xy[2 * end], xy[2 * end + 1]);
      }
    };
    // A casing under the colours, in track order, keeps both ends of the scale visible on light
    // and dark maps.
    const dark = document.documentElement.dataset.theme === 'dark';
    ctx.beginPath();
    line(0, nSeg, null);
    ctx.strokeStyle = dark ? 'rgba(255,255,255,0.55)' : 'rgba(20,20,20,0.55)';
    ctx.lineWidth = CASING_PX;
    ctx.lineCap = 'round';
    ctx.stroke();
    ctx.lineCap = 'butt';
    ctx.lineWidth = LINE_PX;
    for (const b of BIN_ORDER) {
      if (start[b + 1] <= start[b]) continue;
      ctx.beginPath();
      line(start[b], start[b + 1], order);
      ctx.strokeStyle = this.colours[b];
      ctx.stroke();
    }
    this.segmentCount = nSeg;
    const t3 = performance.now();
    this.drawMs = t3 - t0;
    this.phases = { setup: t1 - t0, merge: t2 - t1, strokes: t3 - t2, zoom: m.getZoom() };
  }

  renderLegend() {
    const d = this.unit.digits;
    if (!this.nf || this.nfDigits !== d) {
      this.nf = nf(d);
      this.nfDigits = d;
    }
    const fmt = (x) => (Number.isFinite(x) ? this.nf.format(x) : NONE);
    const unit = this.unit.unit ? ` ${this.unit.unit}` : '';
    this.legend.hidden = !this.channel || !this.v;
    this.nameEl.textContent = this.channel ? `${this.channel.trace}${unit}` : '';
    this.minEl.textContent = fmt(this.range?.[0]);
    this.maxEl.textContent = fmt(this.range?.[1]);
    this.legend.setAttribute('aria-label', this.channel
      ? `Track coloured by ${this.channel.trace}: dark violet ${fmt(this.range?.[0])}${unit} to yellow ${fmt(this.range?.[1])}${unit}` : '');
  }

  // Colour drawn in the middle of segment i (from track point i to i + 1), as [r, g, b, a].
  colourAtSegment(i) {
    const m = this.tm.map;
    if (!this.canvas || !m) return null;
    const a = m.latLngToContainerPoint(this.tm.pts[i]);
    const b = m.latLngToContainerPoint(this.tm.pts[Math.min(i + 1, this.tm.pts.length - 1)]);
    const dpr = window.devicePixelRatio || 1;
    const x = Math.round(((a.x + b.x) / 2) * dpr);
    const y = Math.round(((a.y + b.y) / 2) * dpr);
    return [...this.canvas.getContext('2d').getImageData(x, y, 1, 1).data];
  }
}
