// Preferences kept in this browser (localStorage): theme and display units.
import { Observable } from './store.js';

const KEY = 'morvane.prefs';
export const DEFAULTS = { theme: 'light', speed: 'kmh', accel: 'g', temp: 'c' };
export const CHOICES = {
  theme: [['light', 'Light (high contrast)'], ['dark', 'Dark'], ['system', 'Follow the system']],
  speed: [['kmh', 'km/h'], ['mph', 'mph']],
  accel: [['g', 'g'], ['ms2', 'm/s²']],
  temp: [['c', '°C'], ['f', '°F']],
};

function load() {
  try {
    const v = JSON.parse(localStorage.getItem(KEY) || '{}');
    const out = { ...DEFAULTS };
    for (const k of Object.keys(DEFAULTS)) if (CHOICES[k].some(([c]) => c === v[k])) out[k] = v[k];
    return out;
  } catch {
    return { ...DEFAULTS };
  }
}

class Prefs extends Observable {
  constructor() {
    super();
    this.values = load();
  }

  set(key, value) {
    if (!CHOICES[key]?.some(([c]) => c === value) || this.values[key] === value) return false;
    this.values[key] = value;
    try { localStorage.setItem(KEY, JSON.stringify(this.values)); } catch { /* private mode: kept for this page */ }
    this.changed(key);
    return true;
  }
}

export const prefs = new Prefs();

// The theme attribute on <html>: "light" or "dark" ("system" follows prefers-color-scheme).
export function applyTheme() {
  const t = prefs.values.theme;
  const dark = t === 'dark' || (t === 'system' && matchMedia('(prefers-color-scheme: dark)').matches);
  document.documentElement.dataset.theme = dark ? 'dark' : 'light';
}
