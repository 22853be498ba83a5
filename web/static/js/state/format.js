// One formatter per quantity; "—" stands for a missing value, never 0.
import { prefs } from './prefs.js';

export const NONE = '—';
const nf = (digits) => new Intl.NumberFormat(undefined, { minimumFractionDigits: digits, maximumFractionDigits: digits });
const isNum = (v) => typeof v === 'number' && Number.isFinite(v);

export function bytes(n) {
  if (!isNum(n) || n < 0) return NONE;
  if (n < 1024) return `${n} B`;
  const units = ['KB', 'MB', 'GB', 'TB'];
  let v = n / 1024;
  let i = 0;
  while (v >= 1024 && i < units.length - 1) { v /= 1024; i++; }
  return `${nf(v < 10 ? 1 : 0).format(v)} ${units[i]}`;
}

// Durations of logs and days: "1 h 12 min", "18 min 02 s", "42 s".
export function duration(seconds) {
  if (!isNum(seconds) || seconds < 0) return NONE;
  const s = Math.floor(seconds);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = s % 60;
  if (h) return `${h} h ${String(m).padStart(2, '0')} min`;
  if (m) return `${m} min ${String(sec).padStart(2, '0')} s`;
  return `${sec} s`;
}

// Elapsed and remaining times of jobs: "0:41", "1:02:05".
export function clock(ms) {
  if (!isNum(ms) || ms < 0) return NONE;
  const s = Math.round(ms / 1000);
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  const sec = String(s % 60).padStart(2, '0');
  return h ? `${h}:${String(m).padStart(2, '0')}:${sec}` : `${m}:${sec}`;
}

export const percent = (f) => (isNum(f) ? `${Math.round(Math.max(0, Math.min(1, f)) * 100)} %` : NONE);

export function dateTime(secondsSinceEpoch) {
  if (!isNum(secondsSinceEpoch)) return NONE;
  return new Date(secondsSinceEpoch * 1000).toLocaleString(undefined, { dateStyle: 'medium', timeStyle: 'short' });
}

export function number(v, digits = 1, unit = '') {
  if (!isNum(v)) return NONE;
  return unit ? `${nf(digits).format(v)} ${unit}` : nf(digits).format(v);
}

// Display units from the preferences (SI inside).
export function speed(ms) {
  return prefs.values.speed === 'mph' ? number(ms * 2.2369362921, 1, 'mph') : number(ms * 3.6, 1, 'km/h');
}
export function accel(ms2) {
  return prefs.values.accel === 'g' ? number(ms2 / 9.80665, 2, 'g') : number(ms2, 2, 'm/s²');
}
export function temperature(c) {
  return prefs.values.temp === 'f' ? number(c * 1.8 + 32, 1, '°F') : number(c, 1, '°C');
}

export const logName = (lognum) => `LOG${String(lognum).padStart(2, '0')}`;
