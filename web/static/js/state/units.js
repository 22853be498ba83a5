// Units of traces (the program's own trace → unit table, served as /static/gen/units.json) and
// their display form: SI inside, speed and acceleration in the units chosen in Settings, a fixed
// number of decimals per quantity.
import { prefs } from './prefs.js';

let table = {};
export const unitsReady = fetch('/static/gen/units.json')
  .then((r) => (r.ok ? r.json() : {}))
  .then((t) => { table = t && typeof t === 'object' ? t : {}; })
  .catch(() => { table = {}; });

// Units of the traces processing converts, as the logger writes them: a data set that was only
// converted (not processed) holds these.
const AS_LOGGED = { Velocity: 'km/h', AccelX: 'g', AccelY: 'g', AccelZ: 'g', GyroX: '°/s', GyroY: '°/s', GyroZ: '°/s' };

// asLogged: the trace belongs to a converted data set that was not processed.
export const unitOf = (trace, asLogged = false) => (asLogged ? AS_LOGGED[trace] : undefined) ?? table[trace] ?? '';

// Whether a data file opened by name holds logged units: raw logs and converted files do, a
// processed file (…_out.mat) and the other kinds do not.
export const fileAsLogged = (file) => /\.(qdl|txt)$/i.test(file) || (/\.mat$/i.test(file) && !/_out\.mat$/i.test(file));

const DIGITS = { '°/s': 1, s: 3, 'm/s²': 2, g: 2, 'rad/s': 3, '°': 1, m: 1, 'km/h': 1, mph: 1, 'm/s': 1, '°C': 1, V: 2, A: 2 };

const MPH_PER_MS = 2.2369362921;
const KMH_PER_MS = 3.6;
const G = 9.80665;

// { unit, scale, offset, digits } turning stored values of the trace into the values shown
// (shown = stored * scale + offset): speeds (m/s and km/h traces), accelerations and
// temperatures follow the units chosen in Settings, everything else is shown as stored.
export function display(trace, asLogged = false) {
  const si = unitOf(trace, asLogged);
  const p = prefs.values;
  const as = (unit, scale, digits, offset = 0) => ({ unit, scale, offset, digits });
  if (si === 'm/s') return p.speed === 'mph' ? as('mph', MPH_PER_MS, 1) : as('km/h', KMH_PER_MS, 1);
  if (si === 'km/h') return p.speed === 'mph' ? as('mph', MPH_PER_MS / KMH_PER_MS, 1) : as('km/h', 1, 1);
  if (si === 'm/s²' && p.accel === 'g') return as('g', 1 / G, 2);
  if (si === 'g' && p.accel === 'ms2') return as('m/s²', G, 2);
  if (si === '°C' && p.temp === 'f') return as('°F', 1.8, 1, 32);
  return as(si, 1, DIGITS[si] ?? 2);
}
