// The right side of the Logfiles view: the selected day (summary, note, its logs, day actions)
// or the selected log (state, info record, note, actions, download links). The structure is made
// once per selection and its parts are updated in place, so typing and focus survive updates.
import { h, fill } from '../widgets/dom.js';
import { icon } from '../widgets/icons.js';
import { progressBar } from '../widgets/progress.js';
import { logStages, logKey } from '../state/logfiles.js';
import { bytes, duration, logName, NONE, percent } from '../state/format.js';

export const STAGES = [
  ['raw', 'raw', 'raw file present', 'no raw file'],
  ['converted', 'converted', 'converted', 'not converted yet'],
  ['processed', 'processed', 'processed', 'not processed yet'],
];

// Three pips with a text tooltip and a text for screen readers (colour is never the only cue).
export function stagePips(info, { withText = false } = {}) {
  const st = logStages(info);
  const tip = st ? STAGES.map(([k, , yes, no]) => (st[k] ? yes : no)).join(' · ')
    : info && info.error ? `state unknown: ${info.error}` : 'state not loaded yet';
  const pips = h('span.pips', { title: tip, 'aria-hidden': 'true' },
    STAGES.map(([k]) => h(`span.pip.pip-${k}${st ? (st[k] ? '.on' : '') : '.unknown'}`)));
  const last = st ? (st.processed ? 'processed' : st.converted ? 'converted' : st.raw ? 'raw' : 'empty') : '';
  return h('span.stage', { title: tip, dataset: { stage: last } }, pips,
    withText ? h('span.stage-text', st ? last : NONE) : null, h('span.sr-only', tip));
}

function noteEditor({ label, initial, placeholder, onSave }) {
  const area = h('textarea.input.note-input', { rows: '3', placeholder, 'aria-label': label });
  area.value = initial ?? '';
  const status = h('span.note-status', { role: 'status' });
  const save = h('button.btn.btn-small', { type: 'button', disabled: true }, 'Save note');
  let saved = area.value;
  const dirty = () => area.value !== saved;
  const sync = () => { save.disabled = !dirty(); if (dirty()) status.textContent = ''; };
  async function doSave() {
    if (!dirty()) return;
    const text = area.value;
    save.disabled = true;
    status.textContent = 'Saving…';
    if (await onSave(text)) {
      saved = text;
      status.textContent = '✓ saved';
    } else status.textContent = 'not saved';
    sync();
  }
  area.addEventListener('input', sync);
  area.addEventListener('keydown', (ev) => { if (ev.key === 'Enter' && (ev.ctrlKey || ev.metaKey)) { ev.preventDefault(); doSave(); } });
  save.addEventListener('click', doSave);
  const el = h('div.note', h('label.note-label', { text: label }), area, h('div.note-foot', h('span.muted', 'Ctrl+Enter saves'), status, save));
  return {
    el, area,
    // A note that arrived from the program replaces the text unless the user is editing it.
    setRemote(text) {
      if (dirty() || text === undefined) return;
      saved = text ?? '';
      area.value = saved;
    },
  };
}

function button(label, iconName, onclick, { primary = false, danger = false, title = null, fk = null } = {}) {
  return h(`button.btn${primary ? '.btn-primary' : ''}${danger ? '.btn-danger-ghost' : ''}`,
    { type: 'button', onclick, title, dataset: fk ? { fk } : undefined }, icon(iconName), h('span', label));
}

export class DetailPanel {
  constructor(ctx, actions, { openParams }) {
    this.ctx = ctx;
    this.actions = actions;
    this.openParams = openParams;
    this.el = h('section.lf-detail', { 'aria-label': 'Details', tabindex: '-1' });
    this.key = undefined;
    this.parts = null;
    this.links = new Map(); // selection key -> [{ label, href }]
  }

  update() {
    const s = this.ctx.model.selection;
    const key = s ? (s.n === null ? `day:${s.ds}` : `log:${logKey(s.ds, s.n)}`) : null;
    if (key !== this.key) {
      this.key = key;
      this.parts = null;
      if (!s) fill(this.el, h('div.detail-empty', h('p.muted', 'Select a day or a log on the left.')));
      else if (s.n === null) this._buildDay(s.ds);
      else this._buildLog(s.ds, s.n);
    }
    if (this.parts) this.parts.refresh();
  }

  focus() {
    const first = this.el.querySelector('.detail-actions button:not([disabled])');
    (first || this.el).focus();
  }

  focusNote() {
    this.el.querySelector('.note-input')?.focus();
  }

  _linksBox(key) {
    const box = h('div.detail-links');
    const draw = () => fill(box, (this.links.get(key) || []).map((l) => h('a.download-link', { href: l.href, download: '' }, icon('download'), h('span', l.label))));
    draw();
    return { box, add: (label, href) => { this.links.set(key, [{ label, href }, ...(this.links.get(key) || []).filter((x) => x.href !== href)]); draw(); } };
  }

  _buildDay(ds) {
    const { model, jobs } = this.ctx;
    const a = this.actions;
    const title = h('h2.detail-title', icon('folder'), h('span', ds));
    const meta = h('p.detail-meta');
    const note = noteEditor({
      label: 'Note for this day', placeholder: 'Weather, track, tyres, who drove…', initial: model.note(ds),
      onSave: (t) => a.writeNote(ds, null, t),
    });
    const tbody = h('tbody');
    const table = h('table.log-table', h('caption.sr-only', `Logs of ${ds}`),
      h('thead', h('tr', ['Log', 'Description', 'Device', 'Duration', 'Size', 'State'].map((c) => h('th', { scope: 'col' }, c)))), tbody);
    const nums = () => model.days.get(ds) || [];
    const links = this._linksBox(`day:${ds}`);
    const btns = {
      convert: button('Convert all', 'convert', () => a.convert(ds, nums()), { fk: 'convert-all' }),
      process: button('Process all', 'process', () => a.convertAndProcess(ds, nums()), { fk: 'process-all' }),
      params: button('Parameters…', 'params', () => this.openParams(ds, nums()), { fk: 'params-all' }),
      zip: button('Export zip', 'export', async () => { const l = await a.exportZip(ds); if (l) links.add(`${ds}.zip`, l); }, { fk: 'zip' }),
      rename: button('Rename…', 'rename', () => a.renameDay(ds), { title: 'Rename this day (F2)', fk: 'rename' }),
      del: button('Delete day…', 'delete', () => a.deleteDay(ds), { danger: true, title: 'Delete this day (Del)', fk: 'delete-day' }),
    };
    const empty = h('p.muted.table-empty', 'This day holds no logs yet. Drop raw logs here or use Upload.');
    fill(this.el,
      h('header.detail-head', title, meta),
      h('div.detail-actions', { role: 'group', 'aria-label': 'Day actions' },
        h('div.action-row', btns.convert, btns.process, btns.params),
        h('div.action-row', h('span.btn-group', { role: 'group', 'aria-label': 'Export' }, h('span.btn-group-label', 'Export'), btns.zip),
          h('span.action-gap'), btns.rename, btns.del)),
      links.box,
      note.el,
      h('div.table-wrap', table, empty));
    let lastSig = '';
    this.parts = {
      refresh: () => {
        const list = nums();
        const sum = model.summary(ds);
        meta.textContent = !sum.logs ? 'no logs yet' : [
          `${sum.logs} log${sum.logs === 1 ? '' : 's'}`,
          sum.known < sum.logs && sum.logs ? `${duration(sum.duration)}${sum.known ? '+' : ''} …` : duration(sum.duration),
          bytes(sum.size),
        ].join(' · ');
        note.setRemote(model.note(ds));
        for (const b of [btns.convert, btns.process, btns.params]) b.disabled = !list.length;
        empty.hidden = list.length > 0;
        table.hidden = !list.length;
        const sig = list.map((n) => {
          const i = model.info(ds, n);
          const p = jobs.rowProgress(ds, n);
          return `${n}:${i ? `${i.is_converted}${i.is_processed}${i.size}${i.duration}${i.device_name}${i.error || ''}` : '-'}:${model.description(ds, n)}:${p ? `${p.verb}${p.progress}` : ''}`;
        }).join('|');
        if (sig === lastSig) return;
        lastSig = sig;
        const focusN = document.activeElement?.closest?.('tr')?.dataset.n;
        fill(tbody, list.map((n) => {
          const i = model.info(ds, n);
          const p = jobs.rowProgress(ds, n);
          let state = stagePips(i, { withText: true });
          if (p) {
            const bar = progressBar({ label: `${p.verb} ${logName(n)}`, small: true });
            bar.set(p.progress);
            state = h('span.row-progress', bar.el, h('span', p.progress === null ? p.verb : percent(p.progress)));
          }
          const name = h('button.link-btn', { type: 'button', onclick: () => model.select(ds, n) }, logName(n));
          return h('tr', { dataset: { n: String(n) } },
            h('th', { scope: 'row' }, name),
            h('td.desc', model.description(ds, n) || ''),
            h('td', (i && !i.error && i.device_name) || NONE),
            h('td.num', i && !i.error && i.duration ? duration(i.duration) : NONE),
            h('td.num', i && !i.error ? (i.size_string || bytes(i.size)) : NONE),
            h('td', state));
        }));
        if (focusN !== undefined) tbody.querySelector(`tr[data-n="${focusN}"] button`)?.focus();
      },
    };
  }

  _buildLog(ds, n) {
    const { model, jobs } = this.ctx;
    const a = this.actions;
    const desc = h('p.detail-desc');
    const stage = h('div.detail-stage');
    const facts = h('dl.facts');
    const note = noteEditor({
      label: 'Description and notes (the first line shows in the list)', placeholder: 'e.g. Wet morning, new tyres',
      initial: model.note(ds, n), onSave: (t) => a.writeNote(ds, n, t),
    });
    const links = this._linksBox(`log:${logKey(ds, n)}`);
    const exportTo = (type) => async () => {
      const l = await a.exportLog(ds, n, type);
      if (l) links.add(`${logName(n)}.${type}`, l);
    };
    const btns = {
      convert: button('Convert', 'convert', () => a.convert(ds, [n]), { fk: 'convert' }),
      process: button('Process', 'process', () => a.convertAndProcess(ds, [n]), { fk: 'process' }),
      params: button('Parameters…', 'params', () => this.openParams(ds, [n]), { fk: 'params' }),
      move: button('Move…', 'move', () => a.moveLog(ds, n), { fk: 'move' }),
      del: button('Delete…', 'delete', () => a.deleteLogs(ds, [n]), { danger: true, title: 'Delete this log (Del)', fk: 'delete' }),
      open: button('Open in Logdata', 'icon-chart', () => this.ctx.openLog(ds, n), { primary: true, fk: 'open' }),
    };
    const exp = {
      zip: button('Day as zip', 'export', async () => { const l = await a.exportZip(ds); if (l) links.add(`${ds}.zip`, l); }, { fk: 'zip' }),
      gpx: button('GPX', 'export', exportTo('gpx'), { fk: 'gpx' }),
      vbo: button('VBO', 'export', exportTo('vbo'), { fk: 'vbo' }),
    };
    fill(this.el,
      h('header.detail-head',
        h('p.detail-crumb', h('button.link-btn', { type: 'button', onclick: () => model.select(ds, null) }, ds)),
        h('h2.detail-title', icon('file'), h('span', logName(n))), desc, stage),
      h('div.detail-actions', { role: 'group', 'aria-label': 'Log actions' },
        h('div.action-row', btns.convert, btns.process, btns.params, btns.open, h('span.action-gap'), btns.move, btns.del),
        h('div.action-row', h('span.btn-group', { role: 'group', 'aria-label': 'Export' }, h('span.btn-group-label', 'Export'), exp.gpx, exp.vbo, exp.zip))),
      links.box,
      facts,
      note.el);
    let lastSig = '';
    this.parts = {
      refresh: () => {
        const i = model.info(ds, n);
        const p = jobs.rowProgress(ds, n);
        note.setRemote(model.note(ds, n));
        desc.textContent = model.description(ds, n);
        desc.hidden = !desc.textContent;
        const st = logStages(i);
        btns.open.disabled = !!st && !st.converted && !st.processed;
        btns.open.title = btns.open.disabled ? 'Convert the log first' : 'Chart the channels, laps and track of this log';
        btns.convert.disabled = !!st && !st.raw;
        btns.convert.title = st && !st.raw ? 'No raw file to convert' : 'Convert the raw log into a data set';
        btns.process.title = st && !st.converted ? 'Convert and process' : 'Process the converted data set';
        for (const b of [exp.gpx, exp.vbo]) {
          b.disabled = !!st && !st.processed;
          b.title = st && !st.processed ? 'Process the log first' : `Export ${b.textContent} of the processed log`;
        }
        const sig = JSON.stringify([i, p]);
        if (sig === lastSig) return;
        lastSig = sig;
        if (p) {
          const bar = progressBar({ label: `${p.verb} ${logName(n)}` });
          bar.set(p.progress);
          fill(stage, stagePips(i, { withText: true }), h('span.row-progress.wide', bar.el, h('span', `${p.verb} ${p.progress === null ? '' : percent(p.progress)}`)));
        } else fill(stage, stagePips(i, { withText: true }));
        if (!i) {
          fill(facts, h('div.facts-loading', h('span.spinner', { 'aria-hidden': 'true' }), 'Reading the log…'));
          return;
        }
        if (i.error) {
          fill(facts, h('p.field-msg.bad', `No details: ${i.error}`));
          return;
        }
        const pp = i.process_param || {};
        const vehicle = pp.vehicle_type_is_motorcycle ? 'motorcycle' : pp.vehicle_type_is_car ? 'car' : pp.vehicle_type_is_free ? 'free' : null;
        const rows = [
          ['Device', [i.device_name, i.device_id !== null && i.device_id !== undefined ? `#${i.device_id}` : null].filter(Boolean).join(' ') || NONE],
          ['Date', i.date || NONE],
          ['Start – end', i.time_start ? `${i.time_start} – ${i.time_end || NONE}` : NONE],
          ['Duration', i.duration ? `${duration(i.duration)} (${i.duration_string})` : NONE],
          ['Raw size', i.size_string || bytes(i.size)],
          ['CAN data', i.has_can ? 'yes' : 'no'],
          ['Event log', pp.eventnum === undefined || pp.eventnum === null ? NONE : pp.eventnum < 0 ? 'none' : `EventLog${String(pp.eventnum).padStart(2, '0')}`],
          ['Vehicle', [vehicle, pp.vehicle_name ? String(pp.vehicle_name).replace(/_/g, ' ') : null].filter(Boolean).join(' · ') || NONE],
          ['Mounting', pp.imu_mount_set ? `roll ${pp.imu_mount_roll}° · pitch ${pp.imu_mount_pitch}° · yaw ${pp.imu_mount_yaw}°` : 'not set'],
          ['Comment', pp.comment || NONE],
        ];
        fill(facts, rows.map(([k, v]) => [h('dt', k), h('dd', v)]));
      },
    };
  }
}
