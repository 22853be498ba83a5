// A progress bar: determinate with a fraction 0..1, indeterminate (moving stripe) with null.
import { h } from './dom.js';

export function progressBar({ label = 'Progress', small = false } = {}) {
  const fill = h('div.progress-fill');
  const el = h(`div.progress${small ? '.progress-small' : ''}`, {
    role: 'progressbar', 'aria-label': label, 'aria-valuemin': '0', 'aria-valuemax': '100',
  }, fill);
  const set = (fraction, { stale = false, text = null } = {}) => {
    const known = typeof fraction === 'number' && Number.isFinite(fraction);
    el.classList.toggle('indeterminate', !known);
    el.classList.toggle('stale', stale);
    if (known) {
      const pct = Math.round(Math.max(0, Math.min(1, fraction)) * 100);
      fill.style.width = `${pct}%`;
      el.setAttribute('aria-valuenow', String(pct));
      el.setAttribute('aria-valuetext', text || `${pct} %`);
    } else {
      fill.style.width = '';
      el.removeAttribute('aria-valuenow');
      el.setAttribute('aria-valuetext', text || 'working…');
    }
  };
  set(null);
  return { el, set };
}
