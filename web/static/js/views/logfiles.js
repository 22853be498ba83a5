// The Logfiles view: day → log tree with filter on the left, details of the selection on the
// right, the first-start card when the root is empty, the logger banner, and the whole view as a
// drop target for logs, zipped days and GPX tracks.
import { h, fill } from '../widgets/dom.js';
import { icon } from '../widgets/icons.js';
import { Tree } from '../widgets/tree.js';
import { customDialog } from '../widgets/dialog.js';
import { bytes, logName } from '../state/format.js';
import { todayDatestring } from '../state/files.js';
import { logKey } from '../state/logfiles.js';
import { createActions } from './logfiles_actions.js';
import { createUploadFlow } from './upload_flow.js';
import { DetailPanel, stagePips } from './logfiles_detail.js';
import { openParamSheet } from './param_sheet.js';

const rowKey = (r) => (r.type === 'day' ? `d:${r.ds}` : `l:${logKey(r.ds, r.n)}`);

export function createLogfilesView(ctx) {
  const { model, jobs, bridge } = ctx;
  const actions = createActions(ctx);
  ctx.uploadTarget = () => model.selection?.ds || todayDatestring();
  const upload = createUploadFlow(ctx, actions);

  // --- parameters sheet ------------------------------------------------------------------
  async function openParams(ds, nums) {
    if (!nums.length) return;
    const missing = nums.filter((n) => !model.info(ds, n) || model.info(ds, n).error);
    if (missing.length) await actions.refreshInfos(ds, missing);
    const params = (model.info(ds, nums[0]) || {}).process_param || {};
    await openParamSheet({ ds, nums, params, save: (changes, reprocess) => actions.updateParams(ds, nums, changes, reprocess) });
  }

  const detail = new DetailPanel(ctx, actions, { openParams });

  // --- tree ------------------------------------------------------------------------------
  const tree = new Tree({
    label: 'Days and logs',
    rowHeight: 36,
    keyOf: rowKey,
    level: (r) => (r.type === 'day' ? 1 : 2),
    expandable: (r) => r.type === 'day',
    signature: (r) => {
      if (r.type === 'day') return `${r.count}|${r.expanded}|${!!(model.note(r.ds) || '').trim()}`;
      const i = model.info(r.ds, r.n);
      const p = jobs.rowProgress(r.ds, r.n);
      return `${i ? `${i.size > 0}${i.is_converted}${i.is_processed}${i.error ? 'e' : ''}` : '?'}|${model.description(r.ds, r.n)}|${!!(model.note(r.ds, r.n) || '').trim()}|${p ? `${p.verb}${p.progress}` : ''}`;
    },
    renderRow: (el, r) => {
      if (r.type === 'day') {
        const note = (model.note(r.ds) || '').trim();
        fill(el,
          h('span.tree-caret', { 'aria-hidden': 'true' }, icon('caret')),
          icon('folder', 'icon tree-icon'),
          h('span.tree-label', r.ds),
          note ? h('span.tree-note', { title: note.split('\n')[0] }, icon('note', 'icon icon-small'), h('span.sr-only', 'has a note')) : null,
          h('span.tree-count', { title: `${r.count} log${r.count === 1 ? '' : 's'}` }, String(r.count)));
        return;
      }
      const i = model.info(r.ds, r.n);
      const p = jobs.rowProgress(r.ds, r.n);
      const d = model.description(r.ds, r.n);
      const hasNote = !!(model.note(r.ds, r.n) || '').trim();
      fill(el,
        stagePips(i),
        h('span.tree-label.tree-log', logName(r.n)),
        d ? h('span.tree-desc', { title: d }, d) : null,
        hasNote ? h('span.tree-note', icon('note', 'icon icon-small'), h('span.sr-only', 'has notes')) : null,
        p ? h('span.tree-progress', { 'aria-hidden': 'true' },
          h('span.mini-bar', h('span', { style: `width:${Math.round((p.progress ?? 0) * 100)}%` })),
          h('span.mini-pct', p.progress === null ? '…' : `${Math.round(p.progress * 100)}%`)) : null);
    },
    onSelect: (r) => model.select(r.ds, r.type === 'day' ? null : r.n),
    // Drawn at once, so the next key works on the new rows.
    onToggle: (r, open) => {
      if (model.filter.trim()) return;
      model.toggle(r.ds, open);
      model.flush();
    },
    onActivate: (r) => {
      if (r.type === 'day') {
        model.select(r.ds, null);
        if (!model.filter.trim()) model.toggle(r.ds, true);
      } else {
        model.select(r.ds, r.n);
        model.flush();
        detail.focus();
      }
    },
    onRename: (r) => {
      if (r.type === 'day') actions.renameDay(r.ds);
      else {
        model.select(r.ds, r.n);
        model.flush();
        detail.focusNote();
      }
    },
    onDelete: (r) => (r.type === 'day' ? actions.deleteDay(r.ds) : actions.deleteLogs(r.ds, [r.n])),
    onViewport: (rows) => {
      clearTimeout(viewportTimer);
      viewportTimer = setTimeout(() => {
        for (const r of rows) {
          if (r.type === 'log') model.ensureInfo(r.ds, r.n);
          else model.ensureNote(r.ds, null);
        }
      }, 150);
    },
  });
  let viewportTimer = null;

  // --- side: filter, tree, buttons --------------------------------------------------------
  const filter = h('input.input.filter-input', {
    type: 'search', placeholder: 'Filter days and logs', 'aria-label': 'Filter days and logs', spellcheck: 'false',
  });
  filter.addEventListener('input', () => model.setFilter(filter.value));
  filter.addEventListener('keydown', (ev) => {
    if (ev.key === 'Escape' && filter.value) { ev.preventDefault(); filter.value = ''; model.setFilter(''); }
    if (ev.key === 'ArrowDown') { ev.preventDefault(); tree.focus(); }
  });
  const countLine = h('p.tree-status', { role: 'status' });
  const side = h('div.lf-side',
    h('div.lf-side-head', h('span.filter-wrap', icon('search', 'icon filter-icon'), filter),
      h('button.icon-btn', { type: 'button', title: 'Read the folder again', 'aria-label': 'Refresh the list', onclick: () => model.load() }, icon('refresh'))),
    tree.el,
    countLine,
    h('div.lf-side-foot',
      h('button.btn.btn-primary', { type: 'button', onclick: () => upload.pick() }, icon('upload'), h('span', 'Upload')),
      h('button.btn', { type: 'button', onclick: () => actions.createDay() }, icon('plus'), h('span', 'New day'))));

  // --- logger banner -----------------------------------------------------------------------
  const banner = h('div.drive-banner', { role: 'region', 'aria-label': 'Logger', hidden: true });
  let drive = null; // { path, logs, state }
  function drawBanner() {
    if (!drive) { banner.hidden = true; return; }
    banner.hidden = false;
    const close = h('button.icon-btn', { type: 'button', 'aria-label': 'Close the logger banner', title: 'Close', onclick: () => { drive = null; drawBanner(); } }, '×');
    if (drive.state === 'checking') {
      fill(banner, icon('drive'), h('span', `Drive found at ${drive.path} – looking for logger logs…`), close);
      return;
    }
    if (drive.state === 'done') {
      fill(banner, icon('check'), h('span', `Import from ${drive.path} finished – safe to unplug once the logger says so.`), close);
      return;
    }
    const fresh = drive.logs.filter((l) => !l.imported);
    if (!drive.logs.length) {
      fill(banner, icon('drive'), h('span', `Drive at ${drive.path} holds no logger logs.`), close);
      return;
    }
    const size = fresh.reduce((s, l) => s + l.size, 0);
    fill(banner, icon('drive'),
      h('span.banner-text', h('strong', `Logger on ${drive.source || drive.path}`),
        ` · ${fresh.length} new${fresh.length ? ` (${bytes(size)})` : ''} · ${drive.logs.length - fresh.length} already imported`),
      h('button.btn.btn-primary.btn-small', { type: 'button', disabled: !fresh.length, onclick: () => importLogger(fresh) }, 'Import new'),
      h('button.btn.btn-small', { type: 'button', onclick: chooseLogger }, 'Choose…'),
      close);
  }
  async function checkLogger(path) {
    drive = { path, logs: [], state: 'checking' };
    drawBanner();
    try {
      const r = await actions.listLogger();
      if (!drive || drive.path !== path) return;
      drive = { path, source: r.path, logs: r.logs, state: 'ready' };
    } catch (e) {
      if (!drive || drive.path !== path) return;
      drive = { path, logs: [], state: 'ready' };
    }
    drawBanner();
  }
  async function importLogger(logs) {
    const path = drive && drive.source;
    if (!path) return;
    await actions.importFromLogger(path, logs);
    if (drive && drive.source === path) { drive.state = 'done'; drawBanner(); }
  }
  async function chooseLogger() {
    if (!drive) return;
    const chosen = await customDialog({
      title: `Logs on ${drive.source || drive.path}`,
      build: (body, finish) => {
        const boxes = drive.logs.map((l) => {
          const c = h('input', { type: 'checkbox' });
          c.checked = !l.imported;
          return [c, h('label.check', c, h('span', `${logName(l.n)} · ${bytes(l.size)} · ${l.ds}${l.imported ? ' · imported' : ''}`))];
        });
        body.append(h('div.choice-list', boxes.map(([, l]) => l)),
          h('div.dialog-actions',
            h('button.btn', { type: 'button', onclick: () => finish(null) }, 'Cancel'),
            h('button.btn.btn-primary', { type: 'button', onclick: () => finish(drive.logs.filter((_, i) => boxes[i][0].checked)) }, 'Import')));
      },
    });
    if (chosen && chosen.length) importLogger(chosen);
  }
  bridge.on('files', (v) => {
    const e = v.event;
    if (!e || typeof e !== 'object' || typeof e.path !== 'string') return;
    if (e.event === 'discovered') checkLogger(e.path);
    if (e.event === 'removed' && drive && drive.path === e.path) { drive = null; drawBanner(); }
  });

  // --- first start card ---------------------------------------------------------------------
  async function importFromLoggerCard() {
    try {
      const r = await actions.listLogger();
      if (!r.logs.length) {
        ctx.toast({ title: 'No logger found', text: 'Connect a logger by USB: it shows up here by itself with its new logs.' });
        return;
      }
      drive = { path: r.path, source: r.path, logs: r.logs, state: 'ready' };
      drawBanner();
    } catch (e) {
      ctx.toast({ title: 'Logger not read', text: e.message, kind: 'error' });
    }
  }
  const card = h('section.empty-card.start-card', { hidden: true, 'aria-labelledby': 'start-title' },
    h('h2#start-title', 'No logs yet'),
    h('p', 'Start with a demo day to look around, or bring in your own recordings.'),
    h('div.start-actions',
      h('button.start-btn.primary', { type: 'button', onclick: () => actions.loadDemoDay() }, icon('demo', 'icon icon-big'),
        h('span.start-btn-title', 'Load demo day'), h('span.start-btn-text', 'Two generated runs on a circuit')),
      h('button.start-btn', { type: 'button', onclick: importFromLoggerCard }, icon('drive', 'icon icon-big'),
        h('span.start-btn-title', 'Import from logger'), h('span.start-btn-text', 'Copy new logs from a connected logger')),
      h('button.start-btn', { type: 'button', onclick: () => upload.pick() }, icon('upload', 'icon icon-big'),
        h('span.start-btn-title', 'Upload files'), h('span.start-btn-text', 'LOGnn.qdl, EventLognn.qel, a zipped day or GPX'))),
    h('p.muted', 'or drop files anywhere on this page'));

  const loadingNote = h('p.lf-error', { role: 'alert', hidden: true });
  const layout = h('div.lf-layout', side, detail.el);
  const overlay = h('div.drop-overlay', { hidden: true, 'aria-hidden': 'true' }, h('div.drop-box', icon('upload', 'icon icon-big'), h('p.drop-text')));
  const el = h('section.view-logfiles', { 'aria-label': 'Logfiles' },
    h('h1.sr-only', 'Logfiles'), banner, loadingNote, card, layout, overlay, upload.input);

  // --- drag and drop --------------------------------------------------------------------------
  let dragDepth = 0;
  const hasFiles = (ev) => ev.dataTransfer && [...(ev.dataTransfer.types || [])].includes('Files');
  const visible = () => !el.hidden && el.isConnected;
  el.addEventListener('dragenter', (ev) => {
    if (!hasFiles(ev)) return;
    ev.preventDefault();
    dragDepth++;
    const n = [...ev.dataTransfer.items].filter((i) => i.kind === 'file').length || ev.dataTransfer.files.length;
    overlay.querySelector('.drop-text').textContent = upload.describe(n || 1, ctx.uploadTarget());
    overlay.hidden = false;
  });
  el.addEventListener('dragover', (ev) => {
    if (!hasFiles(ev)) return;
    ev.preventDefault();
    ev.dataTransfer.dropEffect = 'copy';
  });
  el.addEventListener('dragleave', () => {
    dragDepth = Math.max(0, dragDepth - 1);
    if (!dragDepth) overlay.hidden = true;
  });
  el.addEventListener('drop', (ev) => {
    if (!hasFiles(ev)) return;
    ev.preventDefault();
    dragDepth = 0;
    overlay.hidden = true;
    upload.handle(ev.dataTransfer.files, ctx.uploadTarget());
  });
  // A drop that misses the view never makes the browser leave the page.
  window.addEventListener('dragover', (ev) => { if (hasFiles(ev)) ev.preventDefault(); });
  window.addEventListener('drop', (ev) => {
    if (!hasFiles(ev)) return;
    ev.preventDefault();
    if (visible() && !el.contains(ev.target)) upload.handle(ev.dataTransfer.files, ctx.uploadTarget());
  });

  // --- rendering -------------------------------------------------------------------------------
  let pendingReveal = false;
  ctx.revealSelection = () => { pendingReveal = true; model.changed('selection'); };
  // Figures for the browser tests: time from the list's arrival to the drawn tree, and the tree.
  const perf = (window.morvanePerf = window.morvanePerf || {});
  perf.tree = tree;

  function render(tags) {
    const listArrived = tags.has('list') && model.lastListAnswerAt && model.lastListAnswerAt !== perf.answerAt;
    const empty = model.loaded && model.days.size === 0;
    card.hidden = !empty;
    layout.hidden = empty; // shown while loading too, so the list's arrival only adds rows
    loadingNote.hidden = !model.error;
    loadingNote.textContent = model.error ? `The list of logs could not be read: ${model.error}` : '';
    const s = model.selection;
    const selKey = s ? (s.n === null ? `d:${s.ds}` : `l:${logKey(s.ds, s.n)}`) : null;
    const rows = model.rows();
    tree.setRows(rows, { selectedKey: selKey });
    if (pendingReveal && selKey) {
      pendingReveal = false;
      tree.focusKey = selKey;
      tree.reveal(selKey);
      tree.render();
    }
    const nLogs = model.dayOrder.reduce((a, ds) => a + model.days.get(ds).length, 0);
    countLine.textContent = !model.loaded ? 'Reading the logfiles folder…' : model.filter.trim()
      ? `${rows.filter((r) => r.type === 'log').length} of ${nLogs} logs match`
      : `${model.days.size} day${model.days.size === 1 ? '' : 's'} · ${nLogs} log${nLogs === 1 ? '' : 's'}`;
    if (listArrived) {
      void layout.offsetHeight; // layout included in the figures
      perf.treeMs = performance.now() - model.lastListAnswerAt;
    }
    detail.update();
    if (listArrived) {
      void layout.offsetHeight;
      perf.answerAt = model.lastListAnswerAt;
      perf.listRenderMs = performance.now() - model.lastListAnswerAt;
      perf.rows = rows.length;
      perf.domRows = tree.rowCount();
    }
  }
  // Focus that was in this view and fell to the page (its element went with a redraw) goes to
  // the tree, so keyboard work goes on from the selection.
  let focusInView = false;
  el.addEventListener('focusin', () => { focusInView = true; });
  document.addEventListener('focusin', (ev) => { if (!el.contains(ev.target)) focusInView = false; });
  const rescueFocus = () => {
    if (focusInView && !el.hidden && document.activeElement === document.body && !document.querySelector('dialog[open]')) tree.focus();
  };

  model.subscribe((tags) => { render(tags); rescueFocus(); });
  jobs.subscribe((tags) => { if (tags.has('rows') || tags.has('jobs')) render(new Set(['rows'])); });

  render(new Set(['all']));
  return {
    el,
    tree,
    focus: () => tree.focus(),
    focusFilter: () => filter.focus(),
    show: () => tree.render(),
  };
}
