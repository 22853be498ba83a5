// The GPS track of the log on a Leaflet map. The program works offline, so the map is a plain
// metric grid (Leaflet CRS.Simple, one unit = one metre of a local flat projection around the
// track) with a scale bar and a north arrow. A marker follows the cursor; a click on the track
// moves the cursor to the nearest point of the track (of the selected lap when there is one).
import * as L from '/static/vendor/leaflet-src.esm.js';
import { h } from './dom.js';

const EARTH_R = 6371008.8;
const DEG = Math.PI / 180;
const CLICK_PX = 25;
const cssVar = (name) => getComputedStyle(document.documentElement).getPropertyValue(name).trim();

// 1, 2 or 5 times a power of ten, near v.
function niceStep(v) {
  const p = 10 ** Math.floor(Math.log10(v));
  const m = v / p;
  return (m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10) * p;
}

export class TrackMap {
  constructor({ onPick }) {
    this.onPick = onPick;
    this.host = h('div.track-map', { role: 'region', 'aria-label': 'Track map' });
    this.note = h('p.map-note', 'Grid view (metres) – no map tiles offline');
    this.empty = h('p.map-empty', 'No GPS track in this log');
    this.el = h('div.map-panel', this.host, this.note, this.empty);
    this.t = null; // times of the track points
    this.pts = null; // [[y, x], …] metres
    this.map = null;
    this.muted = false; // the track is coloured by a channel on another layer
  }

  ensureMap() {
    if (this.map) return;
    this.map = L.map(this.host, {
      crs: L.CRS.Simple, minZoom: -8, maxZoom: 6, zoomSnap: 0.25, attributionControl: false, preferCanvas: true,
    });
    L.control.scale({ metric: true, imperial: false, position: 'bottomleft' }).addTo(this.map);
    const North = L.Control.extend({
      onAdd: () => h('div.map-north', { title: 'North', 'aria-label': 'North is up' }, h('span', '▲'), h('span', 'N')),
    });
    new North({ position: 'topright' }).addTo(this.map);
    this.gridLayer = L.layerGroup().addTo(this.map);
    this.trackLayer = L.layerGroup().addTo(this.map);
    this.marker = L.circleMarker([0, 0], { radius: 7, color: '#ffffff', weight: 2, fillColor: '#D55E00', fillOpacity: 1, interactive: false });
    this.map.on('click', (ev) => this.pick(ev.latlng));
    // The panel settles its size after the first drawing (statistics below it fill in): fit again.
    new ResizeObserver(() => {
      this.map.invalidateSize();
      if (this.pts) this.fit();
    }).observe(this.host);
  }

  // times: Float64Array; lat, lon: degrees (NaN or 0/0 pairs are dropped).
  setTrack(times, lat, lon) {
    const keep = [];
    for (let i = 0; i < times.length; i++) {
      const a = lat[i];
      const o = lon[i];
      if (Number.isFinite(a) && Number.isFinite(o) && !(a === 0 && o === 0) && Math.abs(a) <= 90 && Math.abs(o) <= 180) keep.push(i);
    }
    this.empty.hidden = keep.length > 1;
    this.note.hidden = keep.length <= 1;
    if (keep.length <= 1) {
      this.t = null;
      this.pts = null;
      this.trackLayer?.clearLayers();
      this.gridLayer?.clearLayers();
      this.marker?.remove();
      return;
    }
    this.ensureMap();
    let lat0 = 0;
    let lon0 = 0;
    for (const i of keep) { lat0 += lat[i]; lon0 += lon[i]; }
    lat0 /= keep.length;
    lon0 /= keep.length;
    const kx = EARTH_R * DEG * Math.cos(lat0 * DEG);
    const ky = EARTH_R * DEG;
    this.t = Float64Array.from(keep, (i) => times[i]);
    this.pts = keep.map((i) => [(lat[i] - lat0) * ky, (lon[i] - lon0) * kx]);
    this.map.invalidateSize();
    this.drawGrid();
    this.drawTrack(null);
    this.fit();
  }

  // The whole track, or the selected lap, in view.
  fit() {
    const part = this.lap ? this.pts.slice(this.index(this.lap[0]), this.index(this.lap[1]) + 1) : this.pts;
    if (part.length > 1) this.map.fitBounds(L.latLngBounds(part), { padding: [30, 30] });
  }

  drawGrid() {
    this.gridLayer.clearLayers();
    const b = L.latLngBounds(this.pts);
    const span = Math.max(b.getNorth() - b.getSouth(), b.getEast() - b.getWest(), 10);
    const step = niceStep(span / 6);
    const pad = span * 0.6;
    const s = Math.floor((b.getSouth() - pad) / step) * step;
    const n = Math.ceil((b.getNorth() + pad) / step) * step;
    const w = Math.floor((b.getWest() - pad) / step) * step;
    const e = Math.ceil((b.getEast() + pad) / step) * step;
    const color = getComputedStyle(document.documentElement).getPropertyValue('--line').trim() || '#b9c3d0';
    const style = { color, weight: 1, opacity: 0.7, interactive: false };
    for (let y = s; y <= n; y += step) L.polyline([[y, w], [y, e]], style).addTo(this.gridLayer);
    for (let x = w; x <= e; x += step) L.polyline([[s, x], [n, x]], style).addTo(this.gridLayer);
  }

  // The whole track; with a lap [t0, t1] the lap is drawn bold and the rest faded.
  drawTrack(lap) {
    if (!this.pts) return;
    this.lap = lap;
    this.trackLayer.clearLayers();
    // Muted: a channel colours the track on its own layer; this line only shows where it runs.
    const color = this.muted ? (cssVar('--muted') || '#888888') : document.documentElement.dataset.theme === 'dark' ? '#56B4E9' : '#0072B2';
    L.polyline(this.pts, { color, weight: lap ? 2 : 3, opacity: lap || this.muted ? 0.35 : 0.9, interactive: false }).addTo(this.trackLayer);
    if (lap) {
      const [i0, i1] = [this.index(lap[0]), this.index(lap[1])];
      const part = this.pts.slice(i0, i1 + 1);
      if (part.length > 1 && !this.muted) L.polyline(part, { color, weight: 4, opacity: 1, interactive: false }).addTo(this.trackLayer);
      this.fit();
    }
  }

  // Index of the last track point at or before t.
  index(t) {
    const ts = this.t;
    let lo = 0;
    let hi = ts.length - 1;
    if (t <= ts[0]) return 0;
    if (t >= ts[hi]) return hi;
    while (hi - lo > 1) {
      const mid = (lo + hi) >> 1;
      if (ts[mid] <= t) lo = mid; else hi = mid;
    }
    return lo;
  }

  // Moves the marker to the position at time t (between track points: interpolated).
  setCursor(t) {
    if (!this.pts) return;
    if (t === null || t < this.t[0] || t > this.t[this.t.length - 1]) {
      this.marker.remove();
      return;
    }
    const i = this.index(t);
    const j = Math.min(i + 1, this.t.length - 1);
    const f = j > i ? (t - this.t[i]) / (this.t[j] - this.t[i]) : 0;
    const p = [this.pts[i][0] + (this.pts[j][0] - this.pts[i][0]) * f, this.pts[i][1] + (this.pts[j][1] - this.pts[i][1]) * f];
    this.marker.setLatLng(p);
    if (!this.map.hasLayer(this.marker)) this.marker.addTo(this.map);
  }

  // A click near the track (of the selected lap when there is one) picks the nearest point's time.
  pick(latlng) {
    if (!this.pts) return;
    const c = this.map.latLngToContainerPoint(latlng);
    let [i0, i1] = [0, this.pts.length - 1];
    if (this.lap) [i0, i1] = [this.index(this.lap[0]), this.index(this.lap[1])];
    let best = -1;
    let bestD = Infinity;
    for (let i = i0; i <= i1; i++) {
      const p = this.map.latLngToContainerPoint(this.pts[i]);
      const d = (p.x - c.x) ** 2 + (p.y - c.y) ** 2;
      if (d < bestD) { bestD = d; best = i; }
    }
    if (best >= 0 && bestD <= CLICK_PX * CLICK_PX) this.onPick(this.t[best]);
  }

  // Screen position of the track point at time t (the browser test clicks it).
  pointAt(t) {
    if (!this.pts) return null;
    const p = this.map.latLngToContainerPoint(this.pts[this.index(t)]);
    const r = this.host.getBoundingClientRect();
    return { x: r.left + p.x, y: r.top + p.y };
  }

  markerPoint() {
    if (!this.map || !this.map.hasLayer(this.marker)) return null;
    const p = this.map.latLngToContainerPoint(this.marker.getLatLng());
    const r = this.host.getBoundingClientRect();
    return { x: r.left + p.x, y: r.top + p.y };
  }

  resize() {
    this.map?.invalidateSize();
  }

  // Colours follow the theme.
  restyle() {
    if (!this.pts) return;
    this.drawGrid();
    this.drawTrack(this.lap);
  }
}
