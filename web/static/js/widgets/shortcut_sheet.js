// The keyboard shortcut sheet (`?`): one list per place, filled by the shell and by each view
// for the keys it handles, so the sheet always tells what the page really does.
import { h } from './dom.js';
import { customDialog } from './dialog.js';

const sections = new Map(); // title -> [[keys, what]]
// The places in the order of the page; sections of other names follow in the order added.
const ORDER = ['Everywhere', 'Logfiles', 'Logdata'];
const rank = (title) => (ORDER.includes(title) ? ORDER.indexOf(title) : ORDER.length);

// Adds rows to a section (made on first use).
export function addShortcuts(title, rows) {
  if (!sections.has(title)) sections.set(title, []);
  sections.get(title).push(...rows);
}

export function shortcutSections() {
  return [...sections.entries()].sort((a, b) => rank(a[0]) - rank(b[0])).map(([title, rows]) => ({ title, rows: [...rows] }));
}

let open = false;
export function showShortcuts() {
  if (open) return Promise.resolve(null);
  open = true;
  return customDialog({
    title: 'Keyboard shortcuts',
    wide: true,
    build: (body, finish) => {
      body.appendChild(h('div.shortcut-sections', shortcutSections().map(({ title, rows }) => h('section.shortcut-section',
        h('h3.shortcut-title', title),
        h('dl.shortcuts', rows.map(([k, t]) => [h('dt', k.split(' · ').map((part, i) => [i ? ' · ' : null, h('kbd', part)])), h('dd', t)]))))));
      body.appendChild(h('div.dialog-actions', h('button.btn.btn-primary', { type: 'button', autofocus: true, onclick: () => finish(null) }, 'Close')));
    },
  }).finally(() => { open = false; });
}
