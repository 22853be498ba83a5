// "Show as table": the charted traces of the visible window as a table, for screen readers and
// for copying (canvas charts give neither). Rows are the times of the points the charts hold,
// joined over all traces ("—" where a trace has no point at that time); when a chart's data is
// reduced to its width the caption says so. "Copy" puts the table on the clipboard as
// tab-separated text.
import { h } from './dom.js';
import { customDialog } from './dialog.js';
import { NONE } from '../state/format.js';

const nf = (d) => new Intl.NumberFormat(undefined, { minimumFractionDigits: d, maximumFractionDigits: d, signDisplay: 'negative', useGrouping: false });

// { columns: [{ trace, group, unit }], times: [], cells: [[value|null per column]] } of the
// traces' points in [t0, t1].
export function windowTable(traces, t0, t1) {
  const rows = new Map();
  traces.forEach((d, c) => {
    for (let i = 0; i < d.x.length; i++) {
      const t = d.x[i];
      if (!(t >= t0 && t <= t1)) continue;
      let row = rows.get(t);
      if (!row) {
        row = new Array(traces.length).fill(null);
        rows.set(t, row);
      }
      row[c] = Number.isFinite(d.y[i]) ? d.y[i] : null;
    }
  });
  const times = [...rows.keys()].sort((a, b) => a - b);
  return {
    columns: traces.map((d) => ({ group: d.group, trace: d.trace, unit: d.unit })),
    times,
    cells: times.map((t) => rows.get(t)),
  };
}

// Tab-separated text of the table with a header line (time in s, then each trace with its unit).
export function tableText(table) {
  const head = ['Time s', ...table.columns.map((c) => `${c.trace}${c.unit.unit ? ` ${c.unit.unit}` : ''}`)];
  const lines = table.times.map((t, r) => [String(t), ...table.cells[r].map((v) => (v === null ? '' : String(v)))].join('\t'));
  return [head.join('\t'), ...lines].join('\n');
}

// Opens the table of the visible window in a dialog.
export function showWindowTable({ traces, window: w }) {
  if (!w) return Promise.resolve(null);
  const table = windowTable(traces, w[0], w[1]);
  const reduced = traces.some((d) => d.reduced);
  const ft = nf(3);
  const fmts = table.columns.map((c) => nf(c.unit.digits));
  return customDialog({
    title: 'Visible window as a table',
    wide: true,
    build: (body, finish) => {
      const caption = h('caption.wt-caption',
        `${table.times.length} rows from ${ft.format(w[0])} s to ${ft.format(w[1])} s${reduced ? ' – the points drawn in the charts (reduced to their width)' : ''}`);
      const grid = h('table.stats-table.wt-table', caption,
        h('thead', h('tr', h('th', { scope: 'col' }, 'Time s'),
          table.columns.map((c) => h('th', { scope: 'col' }, `${c.trace}${c.unit.unit ? ` ${c.unit.unit}` : ''}`)))),
        h('tbody', table.times.map((t, r) => h('tr', h('th', { scope: 'row' }, ft.format(t)),
          table.cells[r].map((v, c) => h('td', v === null ? NONE : fmts[c].format(v)))))));
      const note = h('p.field-msg', { 'aria-live': 'polite' });
      const copy = h('button.btn', {
        type: 'button',
        onclick: async () => {
          try {
            await navigator.clipboard.writeText(tableText(table));
            note.textContent = 'Copied as tab-separated text';
          } catch {
            note.textContent = 'The browser did not allow copying; select the table instead';
          }
        },
      }, 'Copy');
      body.appendChild(h('div.wt-scroll', { tabindex: '0', role: 'region', 'aria-label': 'Table of the visible window' }, grid));
      body.appendChild(note);
      body.appendChild(h('div.dialog-actions', copy, h('button.btn.btn-primary', { type: 'button', autofocus: true, onclick: () => finish(null) }, 'Close')));
    },
  });
}
