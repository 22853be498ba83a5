// Toasts, bottom right: information (role="status") goes away after a few seconds unless the
// pointer or focus is on it; errors (role="alert") stay until closed. A toast may carry one action.
import { h } from './dom.js';

const SHOW_MS = 6000;
const MAX = 4;

let host = null;

export function initToasts(el) {
  host = el;
}

export function toast({ title = '', text = '', kind = 'info', action = null, persist = kind === 'error' } = {}) {
  if (!host) return null;
  const close = () => {
    clearTimeout(timer);
    el.classList.add('leaving');
    setTimeout(() => el.remove(), 180);
  };
  const el = h(`div.toast.toast-${kind}`, { role: kind === 'error' ? 'alert' : 'status' },
    h('div.toast-body',
      title ? h('div.toast-title', title) : null,
      text ? h('div.toast-text', text) : null),
    action ? h('button.btn.btn-small.toast-action', {
      type: 'button',
      onclick: () => { close(); action.run(); },
    }, action.label) : null,
    h('button.icon-btn.toast-close', { type: 'button', 'aria-label': 'Close message', title: 'Close', onclick: close }, '×'));
  let timer = null;
  // A message with an action stays a little longer, so there is time to use it.
  const arm = () => { if (!persist) timer = setTimeout(close, action ? SHOW_MS : SHOW_MS * 0.6); };
  el.addEventListener('mouseenter', () => clearTimeout(timer));
  el.addEventListener('focusin', () => clearTimeout(timer));
  el.addEventListener('mouseleave', arm);
  host.appendChild(el);
  while (host.children.length > MAX) host.firstElementChild.remove();
  arm();
  return { close, el };
}
