// The channel tree of the Logdata view: groups and their traces with a search on name and unit.
// A trace is dragged onto a chart (or the "new chart" slot), or double-clicked / Enter to get a
// chart of its own.
import { h, fill } from './dom.js';
import { unitOf, display } from '../state/units.js';

export const TRACE_MIME = 'application/x-morvane-trace';

export class ChannelTree {
  constructor({ onAdd, asLogged = () => false }) {
    this.asLogged = asLogged;
    this.onAdd = onAdd;
    this.structure = {};
    this.open = new Set();
    this.search = h('input.input.filter-input', {
      type: 'search', placeholder: 'Search name or unit', 'aria-label': 'Search channels by name or unit', spellcheck: 'false',
    });
    this.search.addEventListener('input', () => this.render());
    this.list = h('ul.ch-tree', { role: 'tree', 'aria-label': 'Channels' });
    this.status = h('p.tree-status', { role: 'status' });
    this.el = h('div.ld-side', this.search, this.list, this.status);
    this.list.addEventListener('dragstart', (ev) => {
      const li = ev.target.closest('.ch-trace');
      if (!li) return;
      ev.dataTransfer.setData(TRACE_MIME, JSON.stringify({ group: li.dataset.group, trace: li.dataset.trace }));
      ev.dataTransfer.effectAllowed = 'copy';
    });
    const add = (li) => this.onAdd({ group: li.dataset.group, trace: li.dataset.trace });
    this.list.addEventListener('dblclick', (ev) => {
      const li = ev.target.closest('.ch-trace');
      if (li) add(li);
    });
    this.list.addEventListener('keydown', (ev) => {
      const li = ev.target.closest('.ch-trace, .ch-group');
      if (!li) return;
      if (ev.key === 'Enter' && li.classList.contains('ch-trace')) { ev.preventDefault(); add(li); }
      if (ev.key === 'ArrowDown' || ev.key === 'ArrowUp') {
        ev.preventDefault();
        const items = [...this.list.querySelectorAll('.ch-group > .ch-head, .ch-trace')];
        const i = items.indexOf(ev.target.closest('.ch-head, .ch-trace'));
        items[Math.max(0, Math.min(items.length - 1, i + (ev.key === 'ArrowDown' ? 1 : -1)))]?.focus();
      }
    });
  }

  focusSearch() {
    this.search.focus();
    this.search.select();
  }

  setStructure(structure) {
    this.structure = structure || {};
    this.render();
  }

  render() {
    const q = this.search.value.trim().toLowerCase();
    const groups = Object.keys(this.structure).filter((g) => !g.startsWith('_')).sort((a, b) => a.localeCompare(b));
    let shown = 0;
    const items = [];
    for (const g of groups) {
      const traces = (this.structure[g] || []).filter((t) => t !== 'Time' && !t.startsWith('_'));
      // A trace is found by its name, its group, its unit and the unit it is shown in.
      const hits = q ? traces.filter((t) => [t, g, unitOf(t, this.asLogged()), display(t, this.asLogged()).unit].some((s) => s.toLowerCase().includes(q))) : traces;
      if (!hits.length) continue;
      shown += hits.length;
      const open = !!q || this.open.has(g);
      const head = h('button.ch-head', { type: 'button', 'aria-expanded': open ? 'true' : 'false', tabindex: '0' },
        h('span.tree-caret', { 'aria-hidden': 'true' }, open ? '▾' : '▸'), h('span', g), h('span.tree-count', String(hits.length)));
      head.addEventListener('click', () => {
        if (this.open.has(g)) this.open.delete(g); else this.open.add(g);
        this.render();
        this.list.querySelector(`.ch-group[data-group="${CSS.escape(g)}"] > .ch-head`)?.focus();
      });
      const rows = open ? h('ul', { role: 'group' }, hits.map((t) => {
        const u = display(t, this.asLogged()).unit;
        return h('li.ch-trace', {
          role: 'treeitem', tabindex: '0', draggable: 'true', dataset: { group: g, trace: t },
          title: `${g} › ${t}${u ? ` (${u})` : ''} — drag onto a chart, or double-click for a new chart`,
        }, h('span.ch-name', t), u ? h('span.ch-unit', u) : null);
      })) : null;
      items.push(h('li.ch-group', { role: 'treeitem', 'aria-expanded': open ? 'true' : 'false', dataset: { group: g } }, head, rows));
    }
    fill(this.list, items);
    this.status.textContent = groups.length ? (q ? `${shown} match${shown === 1 ? '' : 'es'}` : '') : 'No channels';
  }
}
