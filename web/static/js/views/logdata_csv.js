// CSV export of the Logdata view: the charted traces over the visible window, at full resolution
// on the samples of one group or on a fixed time step, written by the page's logdata service
// ("export_csv") into the download area and fetched from there. Values are in SI units, as the
// header names them.
import { h } from '../widgets/dom.js';
import { customDialog } from '../widgets/dialog.js';
import { startDownload } from './logfiles_actions.js';
import { traceKey } from '../state/logdata_view.js';

const STEP_BASE = '__step__';
const DEFAULT_STEP = 0.1;
const nf = new Intl.NumberFormat(undefined, { maximumFractionDigits: 3 });

// The export's parameters from the dialog's choices (pure, for the browser test).
export function exportParams({ traces, base, step, window }) {
  const p = { traces: traces.map(traceKey) };
  if (base === STEP_BASE) p.dt = step;
  else p.time_group = base;
  if (window) Object.assign(p, { t_start: window[0], t_end: window[1] });
  return p;
}

export function createCsvExport({ view, bridge, toast }) {
  const button = h('button.btn.btn-small.ld-csv', {
    type: 'button', title: 'Export the charted traces over the visible window as CSV', disabled: true,
  }, 'Export CSV');

  const charted = () => {
    const seen = new Map();
    for (const c of view.charts) for (const t of c.traces) seen.set(traceKey(t), t);
    return [...seen.values()];
  };
  const refresh = () => { button.disabled = !view.log || !charted().length; };
  view.subscribe(refresh);

  async function run() {
    const traces = charted();
    if (!traces.length) return;
    const w = view.shown();
    const groups = [...new Set(traces.map((t) => t.group))];
    const choice = await customDialog({
      title: 'Export CSV',
      build: (body, finish) => {
        const boxes = traces.map((t) => h('input', { type: 'checkbox', checked: true, value: traceKey(t) }));
        const base = h('select.input', { 'aria-label': 'Time base' },
          groups.map((g) => h('option', { value: g }, `Samples of ${g} (full resolution)`)),
          h('option', { value: STEP_BASE }, 'Fixed time step'));
        const step = h('input.input.csv-step', { type: 'number', min: '0.001', step: 'any', value: String(DEFAULT_STEP), 'aria-label': 'Time step in seconds' });
        const stepRow = h('label.field', { hidden: true }, h('span.field-label', 'Time step (s)'), step);
        const msg = h('p.field-msg', { role: 'alert' });
        base.addEventListener('change', () => { stepRow.hidden = base.value !== STEP_BASE; });
        const ok = h('button.btn.btn-primary', { type: 'button' }, 'Export');
        ok.addEventListener('click', async () => {
          const chosen = traces.filter((_, i) => boxes[i].checked);
          const dt = Number(step.value);
          if (!chosen.length) { msg.textContent = 'Choose at least one trace.'; return; }
          if (base.value === STEP_BASE && !(dt > 0)) { msg.textContent = 'The time step must be a positive number of seconds.'; return; }
          ok.disabled = true;
          msg.className = 'field-msg';
          msg.textContent = 'Writing…';
          try {
            const r = await bridge.request('logdata', 'export_csv', exportParams({ traces: chosen, base: base.value, step: dt, window: w }), { timeout: 120000 });
            finish(r.content || {});
          } catch (e) {
            ok.disabled = false;
            msg.className = 'field-msg bad';
            msg.textContent = `Could not export: ${e.message}`;
          }
        });
        body.append(
          h('p', w ? `Window ${nf.format(w[0])} – ${nf.format(w[1])} s · values in SI units` : 'Whole log · values in SI units'),
          h('fieldset.csv-traces', h('legend.field-label', 'Traces'),
            traces.map((t, i) => h('label.csv-trace', boxes[i], ` ${t.group} / ${t.trace}`))),
          h('label.field', h('span.field-label', 'Time base'), base),
          stepRow, msg,
          h('div.dialog-actions', h('button.btn', { type: 'button', onclick: () => finish(null) }, 'Cancel'), ok));
      },
    });
    if (!choice || !choice.file_path) return;
    const href = `/download/${choice.file_path}`;
    startDownload(href);
    toast?.({
      title: 'CSV ready',
      text: `${choice.file_path.split('/').pop()} · ${nf.format(choice.rows ?? 0)} rows`,
      action: { label: 'Download again', run: () => startDownload(href) },
    });
  }

  button.addEventListener('click', run);
  refresh();
  return { el: button, run };
}
