// The one view state of the lap comparison: the laps on offer (of one log or of several logs
// of a day), the laps chosen for the overlay, the reference lap, the x axis (time since the lap
// start or distance along the reference lap), the visible window on that axis and the cursor.
// Lap bar, charts, delta chart and map render from it and change only it. Also the pure
// computations of the view: lap colours, the theoretical best lap and the biggest time losses.
import { Observable } from './store.js';

// Okabe-Ito based lap colours; a lap keeps its colour in the bar, the charts and the map.
export const LAP_COLORS = ['#0072B2', '#D55E00', '#009E73', '#CC79A7', '#E69F00', '#56B4E9', '#7a6a00', '#6b6b6b'];
// Dash patterns per lap (colour is never the only cue); the reference is always dashed.
export const LAP_DASHES = [[], [8, 3], [2, 3], [10, 3, 2, 3], [4, 4], [1, 2], [12, 4], [6, 2, 2, 2]];
export const REF_DASH = [6, 4];

export const lapKey = (l) => `${l.ds}.${l.n}.${l.lap}`;

const sameWindow = (a, b) => (a === b) || (!!a && !!b && a[0] === b[0] && a[1] === b[1]);

export class CompareView extends Observable {
  constructor() {
    super();
    this.logs = []; // [{ ds, n }] whose laps are on offer
    this.laps = []; // [{ key, ds, n, lap, t_start, t_end, time, sectors?, held, color, dash }]
    this.chosen = []; // lap keys in the overlay, in the order chosen
    this.ref = null; // key of the reference lap
    this.axis = 'time'; // 'time' | 'distance'
    this.window = null; // [x0, x1] on the axis, null: whole lap
    this.cursor = null; // x on the axis, or null
    this.cursorSource = null;
    this.focus = null; // key of the lap whose losses are listed (null: the slowest chosen)
  }

  setLogs(logs) {
    this.logs = logs;
    this.laps = [];
    this.chosen = [];
    this.ref = null;
    this.window = null;
    this.cursor = null;
    this.focus = null;
    this.changed('logs');
  }

  // The laps of the logs, as loaded in the order of the program's held data sets. The fastest
  // becomes the reference (or `ref`, a lap key, when given); `want` (lap keys) are chosen with
  // it, else the fastest three.
  setLaps(laps, want = null, ref = null) {
    this.laps = laps.map((l, i) => ({ ...l, key: lapKey(l), held: i, color: LAP_COLORS[i % LAP_COLORS.length],
      dash: LAP_DASHES[i % LAP_DASHES.length] }));
    const best = fastest(this.laps);
    this.ref = ref && this.lapOf(ref) ? ref : best ? best.key : null;
    const keys = new Set(this.laps.map((l) => l.key));
    const wanted = (want || []).filter((k) => keys.has(k));
    this.chosen = wanted.length ? wanted
      : [...this.laps].sort((a, b) => a.time - b.time).slice(0, 3).map((l) => l.key);
    if (this.ref && !this.chosen.includes(this.ref)) this.chosen.unshift(this.ref);
    // A comparison needs a second lap: the next fastest joins a lap given alone.
    if (this.chosen.length < 2) {
      const next = [...this.laps].sort((a, b) => a.time - b.time).find((l) => !this.chosen.includes(l.key));
      if (next) this.chosen.push(next.key);
    }
    this.changed('laps');
  }

  lapOf(key) {
    return this.laps.find((l) => l.key === key) || null;
  }

  chosenLaps() {
    return this.chosen.map((k) => this.lapOf(k)).filter(Boolean);
  }

  toggle(key) {
    if (!this.lapOf(key)) return;
    if (this.chosen.includes(key)) {
      if (key === this.ref) return; // the reference stays in the overlay
      this.chosen = this.chosen.filter((k) => k !== key);
      if (this.focus === key) this.focus = null;
    } else this.chosen = [...this.chosen, key];
    this.changed('chosen');
  }

  setReference(key) {
    if (!this.lapOf(key) || key === this.ref) return;
    this.ref = key;
    if (!this.chosen.includes(key)) this.chosen = [key, ...this.chosen];
    if (this.focus === key) this.focus = null;
    this.changed('ref');
  }

  setFocus(key) {
    if (key === this.focus) return;
    this.focus = key;
    this.changed('focus');
  }

  // The lap whose losses are listed: the one chosen by the user, else the slowest chosen lap
  // other than the reference.
  focusLap() {
    const f = this.focus && this.focus !== this.ref && this.chosen.includes(this.focus) ? this.lapOf(this.focus) : null;
    if (f) return f;
    const others = this.chosenLaps().filter((l) => l.key !== this.ref);
    return others.length ? others.reduce((a, b) => (b.time > a.time ? b : a)) : null;
  }

  setAxis(axis) {
    if (axis !== 'time' && axis !== 'distance') return;
    if (axis === this.axis) return;
    this.axis = axis;
    this.window = null;
    this.cursor = null;
    this.changed('axis');
  }

  setWindow(w) {
    const next = w && Number.isFinite(w[0]) && Number.isFinite(w[1]) && w[1] > w[0] ? [w[0], w[1]] : null;
    if (sameWindow(next, this.window)) return;
    this.window = next;
    this.changed('window');
  }

  setCursor(x, source = null) {
    const v = Number.isFinite(x) ? x : null;
    if (v === this.cursor) return;
    this.cursor = v;
    this.cursorSource = source;
    this.changed('cursor');
  }
}

export function fastest(laps) {
  return laps.reduce((a, b) => (!a || b.time < a.time ? b : a), null);
}

// Theoretical best lap: the best time of every sector summed. Sectors come from the track's
// split points when every lap has the same number of them; otherwise `ownTimes` (per lap key,
// the lap's own time at each point of a common distance grid) is cut into `parts` equal
// stretches of distance. Null when neither is there or fewer than two laps are timed.
export function theoreticalBest(laps, ownTimes = null, parts = 3) {
  const timed = laps.filter((l) => Number.isFinite(l.time));
  if (timed.length < 2) return null;
  const n = timed[0].sectors?.length || 0;
  let sectors = null;
  let source = 'splits';
  if (n > 1 && timed.every((l) => Array.isArray(l.sectors) && l.sectors.length === n && l.sectors.every(Number.isFinite))) {
    sectors = timed.map((l) => l.sectors);
  } else if (ownTimes) {
    source = 'distance';
    sectors = [];
    for (const l of timed) {
      const t = ownTimes.get(l.key);
      if (!t || t.length < parts + 1) return null;
      const at = (k) => t[Math.min(t.length - 1, Math.round((k * (t.length - 1)) / parts))];
      const s = [];
      for (let k = 0; k < parts; k++) s.push(k === parts - 1 ? l.time - at(k) : at(k + 1) - at(k));
      if (!s.every(Number.isFinite)) return null;
      sectors.push(s);
    }
  }
  if (!sectors) return null;
  let sum = 0;
  for (let k = 0; k < sectors[0].length; k++) sum += Math.min(...sectors.map((s) => s[k]));
  return { time: sum, sectors: sectors[0].length, source };
}

// The `count` stretches of distance where the delta-time grows most: the stretch [a, b] with
// the largest rise delta[b] − delta[a] (a maximum-sum run of the increments, so small dips
// inside a corner do not cut it; a long quiet part inside splits it), then the largest rises
// left and right of the stretches taken.
// Rises below `minGain` seconds (position noise) are left out. Result ordered by gain, largest first:
// [{ from, to, gain }] in the units of `distance`.
export function lossSegments(distance, delta, count = 3, minGain = 0.05) {
  const n = Math.min(distance.length, delta.length);
  const found = [];
  const pieces = [[0, n - 1]];
  while (found.length < count && pieces.length) {
    let best = null;
    let bestPiece = -1;
    pieces.forEach(([lo, hi], pi) => {
      const r = maxRise(delta, lo, hi);
      if (r && (!best || r.gain > best.gain)) { best = r; bestPiece = pi; }
    });
    if (!best || best.gain < minGain) break;
    const [lo, hi] = pieces[bestPiece];
    const [a, b] = trim(delta, best);
    // Two losses with a quiet stretch between them are two stretches: the piece is cut in the
    // middle of the quiet part and both sides are searched again.
    const quiet = longestFlat(delta, a, b, Math.max(0.1 * best.gain, minGain));
    if (quiet && quiet.p > a && quiet.q < b && quiet.q - quiet.p > 0.2 * (b - a)) {
      const mid = (quiet.p + quiet.q) >> 1;
      pieces.splice(bestPiece, 1, [lo, mid], [mid, hi]);
      continue;
    }
    pieces.splice(bestPiece, 1, [lo, best.a], [best.b, hi]);
    found.push({ from: distance[a], to: distance[b], gain: best.gain });
  }
  return found;
}

// The stretch without its flat ends (where the delta stays within 5 % of the rise of its start
// or end value), so it names where the time goes rather than the quiet run-up to it.
function trim(delta, { a, b, gain }) {
  const tol = 0.05 * gain;
  let i = a;
  while (i + 1 < b && !(delta[i + 1] > delta[a] + tol)) i++;
  let j = b;
  while (j - 1 > i && !(delta[j - 1] < delta[b] - tol)) j--;
  return [i, j];
}

// The longest run [p, q] within [a, b] over which the delta varies by no more than tol.
function longestFlat(delta, a, b, tol) {
  let best = null;
  let i = a;
  while (i < b) {
    let j = i;
    let lo = delta[i];
    let hi = delta[i];
    while (j < b) {
      const v = delta[j + 1];
      if (Number.isFinite(v)) {
        if (Math.max(hi, v) - Math.min(lo, v) > tol) break;
        lo = Math.min(lo, v);
        hi = Math.max(hi, v);
      }
      j++;
    }
    if (!best || j - i > best.q - best.p) best = { p: i, q: j };
    i = j > i ? j : i + 1;
  }
  return best;
}

// Largest delta[b] − delta[a] with lo <= a < b <= hi over valid values (null when none).
function maxRise(delta, lo, hi) {
  let best = null;
  let minI = -1;
  for (let i = lo; i <= hi; i++) {
    const v = delta[i];
    if (!Number.isFinite(v)) continue;
    if (minI >= 0 && (!best || v - delta[minI] > best.gain)) best = { a: minI, b: i, gain: v - delta[minI] };
    if (minI < 0 || v < delta[minI]) minI = i;
  }
  return best && best.gain > 0 ? best : null;
}
