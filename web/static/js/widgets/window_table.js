// "Show as table": the charted traces of the visible window as a table, for screen readers and
// for copying (canvas charts give neither). The rows are the times of the points the first
// charted trace holds in the window (its own samples; at most the chart's width in rows); the
// values of every trace at those times come from the logdata service (linear between samples), so
// the table has no holes. "Copy" puts it on the clipboard as tab-separated text.
import { h } from './dom.js';
import { customDialog } from './dialog.js';
import { NONE } from '../state/format.js';

const nf = (d) => new Intl.NumberFormat(undefined, { minimumFractionDigits: d, maximumFractionDigits: d, signDisplay: 'negative', useGrouping: false });

// { columns: [{ group, trace, unit }], times: [], cells: [[display value|null per column]] }:
// traces [{ group, trace, unit, x }] (x: the times the chart holds), values(group, traces, times)
// resolves with one array per trace.
export async function windowTable(traces, t0, t1, values) {
  const base = traces.find((d) => d.x && d.x.length) || null;
  const times = base ? Array.from(base.x).filter((t) => t >= t0 && t <= t1) : [];
  const columns = traces.map((d) => ({ group: d.group, trace: d.trace, unit: d.unit }));
  const cols = new Array(traces.length).fill(null);
  if (times.length) {
    const groups = new Map();
    traces.forEach((d, c) => {
      if (!groups.has(d.group)) groups.set(d.group, []);
      groups.get(d.group).push(c);
    });
    await Promise.all([...groups].map(async ([g, idx]) => {
      const ys = await values(g, idx.map((c) => traces[c].trace), times);
      idx.forEach((c, k) => { cols[c] = ys[k] || null; });
    }));
  }
  const cells = times.map((_, r) => traces.map((d, c) => {
    const v = cols[c] ? cols[c][r] : NaN;
    return Number.isFinite(v) ? v * d.unit.scale : null;
  }));
  return { columns, times, cells, base: base ? base.trace : null };
}

// Tab-separated text of the table with a header line (time in s, then each trace with its unit).
export function tableText(table) {
  const head = ['Time s', ...table.columns.map((c) => `${c.trace}${c.unit.unit ? ` ${c.unit.unit}` : ''}`)];
  const lines = table.times.map((t, r) => [String(t), ...table.cells[r].map((v) => (v === null ? '' : String(v)))].join('\t'));
  return [head.join('\t'), ...lines].join('\n');
}

// Opens the table of the visible window in a dialog; values(group, traces, times) as above.
export async function showWindowTable({ traces, window: w, values }) {
  if (!w) return null;
  let table;
  try {
    table = await windowTable(traces, w[0], w[1], values);
  } catch (e) {
    table = { columns: [], times: [], cells: [], error: e.message };
  }
  const ft = nf(3);
  const fmts = table.columns.map((c) => nf(c.unit.digits));
  return customDialog({
    title: 'Visible window as a table',
    wide: true,
    build: (body, finish) => {
      const what = table.error ? `No table: ${table.error}`
        : table.times.length ? `${table.times.length} rows from ${ft.format(w[0])} s to ${ft.format(w[1])} s at the times of the points drawn for ${table.base}`
          : 'No points in the visible window';
      const caption = h('caption.wt-caption', what);
      const grid = h('table.stats-table.wt-table', caption,
        h('thead', h('tr', h('th', { scope: 'col' }, 'Time s'),
          table.columns.map((c) => h('th', { scope: 'col' }, `${c.trace}${c.unit.unit ? ` ${c.unit.unit}` : ''}`)))),
        h('tbody', table.times.map((t, r) => h('tr', h('th', { scope: 'row' }, ft.format(t)),
          table.cells[r].map((v, c) => h('td', v === null ? NONE : fmts[c].format(v)))))));
      const note = h('p.field-msg', { 'aria-live': 'polite' });
      const copy = h('button.btn', {
        type: 'button',
        disabled: !table.times.length,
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
