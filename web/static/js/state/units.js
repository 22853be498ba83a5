// Units of traces (the program's own trace → unit table, served as /static/gen/units.json) and
// their display form: SI inside, speed and acceleration in the units chosen in Settings, a fixed
// number of decimals per quantity.
import { prefs } from './prefs.js';

let table = {};
export const unitsReady = fetch('/static/gen/units.json')
  .then((r) => (r.ok ? r.json() : {}))
  .then((t) => { table = t && typeof t === 'object' ? t : {}; })
  .catch(() => { table = {}; });

export const unitOf = (trace) => table[trace] ?? '';

const DIGITS = { s: 3, 'm/s²': 2, g: 2, 'rad/s': 3, '°': 1, m: 1, 'km/h': 1, mph: 1, 'm/s': 1, '°C': 1, V: 2, A: 2 };

// { unit, scale, digits } turning SI values of the trace into the values shown.
export function display(trace) {
  const si = unitOf(trace);
  if (si === 'm/s') return prefs.values.speed === 'mph' ? { unit: 'mph', scale: 2.2369362921, digits: 1 } : { unit: 'km/h', scale: 3.6, digits: 1 };
  if (si === 'm/s²' && prefs.values.accel === 'g') return { unit: 'g', scale: 1 / 9.80665, digits: 2 };
  return { unit: si, scale: 1, digits: DIGITS[si] ?? 2 };
}
