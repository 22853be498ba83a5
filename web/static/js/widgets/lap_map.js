// The chosen laps on the offline grid map of the track map, each in its lap's colour and dash
// (the reference dark and dashed), with one marker per lap at the cursor. A click near the
// reference lap sets the cursor to that point of the lap. When the charts are zoomed, the map
// shows that stretch: the laps are drawn faint outside it and the map fits it.
import * as L from '/static/vendor/leaflet-src.esm.js';
import { TrackMap } from './track_map.js';

const EARTH_R = 6371008.8;
const DEG = Math.PI / 180;
const CLICK_PX = 25;

const refColor = () => (document.documentElement.dataset.theme === 'dark' ? '#e8edf3' : '#1f2328');

export class LapMap extends TrackMap {
  constructor({ onPick }) {
    super({ onPick });
    this.empty.textContent = 'No GPS positions in the chosen laps';
    this.laps = []; // [{ key, color, dash, ref, x, pts }]
    this.markers = new Map(); // lap key -> circle marker
    this.window = null; // [x0, x1] on the axis the laps' x are on, null: whole laps
  }

  // Marks the stretch [x0, x1] of every lap (null: whole laps) and fits the map to it.
  setWindow(w) {
    this.window = w ? [w[0], w[1]] : null;
    if (!this.pts) return;
    this.drawTrack();
    this.fit();
  }

  // Indexes [i, j) of the lap's points inside the window, with one point either side.
  windowRange(l) {
    if (!this.window) return [0, l.x.length];
    const i = Math.max(0, lastAtOrBefore(l.x, this.window[0]));
    const j = Math.min(l.x.length, lastAtOrBefore(l.x, this.window[1]) + 2);
    return [i, j];
  }

  // laps: [{ key, color, dash, ref, x (axis values), lat, lon }] (invalid positions are dropped).
  setLaps(laps) {
    const kept = laps.map((l) => {
      const idx = [];
      for (let i = 0; i < l.x.length; i++) {
        const a = l.lat[i];
        const o = l.lon[i];
        if (Number.isFinite(a) && Number.isFinite(o) && !(a === 0 && o === 0) && Math.abs(a) <= 90 && Math.abs(o) <= 180) idx.push(i);
      }
      return { ...l, idx };
    }).filter((l) => l.idx.length > 1);
    this.empty.hidden = kept.length > 0;
    this.note.hidden = !kept.length;
    if (!kept.length) {
      this.laps = [];
      this.pts = null;
      this.trackLayer?.clearLayers();
      this.gridLayer?.clearLayers();
      this.clearMarkers();
      return;
    }
    this.ensureMap();
    let lat0 = 0;
    let lon0 = 0;
    let n = 0;
    for (const l of kept) for (const i of l.idx) { lat0 += l.lat[i]; lon0 += l.lon[i]; n++; }
    lat0 /= n;
    lon0 /= n;
    const kx = EARTH_R * DEG * Math.cos(lat0 * DEG);
    const ky = EARTH_R * DEG;
    this.laps = kept.map((l) => ({
      key: l.key, color: l.color, dash: l.dash, ref: l.ref,
      x: Float64Array.from(l.idx, (i) => l.x[i]),
      pts: l.idx.map((i) => [(l.lat[i] - lat0) * ky, (l.lon[i] - lon0) * kx]),
    }));
    this.pts = this.laps.flatMap((l) => l.pts);
    this.lap = null;
    this.map.invalidateSize();
    this.drawGrid();
    this.drawTrack();
    this.fit();
    this.clearMarkers();
  }

  fit() {
    const shown = this.window ? this.laps.flatMap((l) => l.pts.slice(...this.windowRange(l))) : this.pts;
    const pts = shown && shown.length > 1 ? shown : this.pts;
    if (pts && pts.length > 1) this.map.fitBounds(L.latLngBounds(pts), { padding: [24, 24] });
  }

  drawTrack() {
    if (!this.pts) return;
    this.trackLayer.clearLayers();
    // The reference under the others, so every lap stays visible where they overlap.
    for (const l of [...this.laps].sort((a, b) => Number(b.ref) - Number(a.ref))) {
      const style = {
        color: l.ref ? refColor() : l.color, weight: l.ref ? 3 : 2.5, opacity: 0.95, interactive: false,
        dashArray: l.ref ? '6 4' : (l.dash.length ? l.dash.join(' ') : null),
      };
      if (!this.window) {
        L.polyline(l.pts, style).addTo(this.trackLayer);
        continue;
      }
      L.polyline(l.pts, { ...style, opacity: 0.25 }).addTo(this.trackLayer);
      L.polyline(l.pts.slice(...this.windowRange(l)), { ...style, weight: style.weight + 1.5 }).addTo(this.trackLayer);
    }
  }

  // Points of each lap drawn at full strength (the browser test reads it).
  shownPoints() {
    return this.laps.map((l) => { const [i, j] = this.windowRange(l); return j - i; });
  }

  clearMarkers() {
    for (const m of this.markers.values()) m.remove();
    this.markers.clear();
  }

  // One marker per lap at axis value x (interpolated between points); none outside a lap.
  setCursor(x) {
    if (!this.pts) return;
    for (const l of this.laps) {
      let m = this.markers.get(l.key);
      if (x === null || !(x >= l.x[0] && x <= l.x[l.x.length - 1])) {
        m?.remove();
        continue;
      }
      const i = lastAtOrBefore(l.x, x);
      const j = Math.min(i + 1, l.x.length - 1);
      const f = j > i && l.x[j] > l.x[i] ? (x - l.x[i]) / (l.x[j] - l.x[i]) : 0;
      const p = [l.pts[i][0] + (l.pts[j][0] - l.pts[i][0]) * f, l.pts[i][1] + (l.pts[j][1] - l.pts[i][1]) * f];
      if (!m) {
        m = L.circleMarker(p, { radius: 6, color: '#ffffff', weight: 2, fillColor: l.ref ? refColor() : l.color, fillOpacity: 1, interactive: false });
        this.markers.set(l.key, m);
      }
      m.setLatLng(p);
      if (!this.map.hasLayer(m)) m.addTo(this.map);
    }
  }

  pick(latlng) {
    const lap = this.laps.find((l) => l.ref) || this.laps[0];
    if (!lap) return;
    const c = this.map.latLngToContainerPoint(latlng);
    let best = -1;
    let bestD = Infinity;
    lap.pts.forEach((q, i) => {
      const p = this.map.latLngToContainerPoint(q);
      const d = (p.x - c.x) ** 2 + (p.y - c.y) ** 2;
      if (d < bestD) { bestD = d; best = i; }
    });
    if (best >= 0 && bestD <= CLICK_PX * CLICK_PX) this.onPick(lap.x[best]);
  }

  // Screen position of the marker of a lap (the browser test reads it).
  markerPointOf(key) {
    const m = this.markers.get(key);
    if (!m || !this.map.hasLayer(m)) return null;
    const p = this.map.latLngToContainerPoint(m.getLatLng());
    const r = this.host.getBoundingClientRect();
    return { x: r.left + p.x, y: r.top + p.y };
  }

  restyle() {
    if (!this.pts) return;
    this.drawGrid();
    this.drawTrack();
    for (const l of this.laps) this.markers.get(l.key)?.setStyle({ fillColor: l.ref ? refColor() : l.color });
  }
}

function lastAtOrBefore(xs, x) {
  let lo = 0;
  let hi = xs.length - 1;
  if (x <= xs[0]) return 0;
  if (x >= xs[hi]) return hi;
  while (hi - lo > 1) {
    const mid = (lo + hi) >> 1;
    if (xs[mid] <= x) lo = mid; else hi = mid;
  }
  return lo;
}
