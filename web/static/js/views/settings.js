// The Settings view: the logfiles folder (shown; changed through the program's folder dialog
// where the desktop option allows it), display units and theme (kept in this browser), the
// program's own log files with download, and what this program is.
import { h, fill } from '../widgets/dom.js';
import { icon } from '../widgets/icons.js';
import { prefs, CHOICES } from '../state/prefs.js';
import { bytes, dateTime, speed, accel, temperature } from '../state/format.js';
import { startDownload } from './logfiles_actions.js';

const SECTIONS = [
  ['logfiles', 'Logfiles folder'],
  ['units', 'Units'],
  ['appearance', 'Appearance'],
  ['logs', 'Program logs'],
  ['about', 'About'],
];

function radioGroup(key, label, onSaved) {
  const name = `pref-${key}`;
  const tick = h('span.saved-tick', { role: 'status' });
  const group = h('fieldset.radio-row', h('legend', label),
    CHOICES[key].map(([v, text]) => {
      const r = h('input', { type: 'radio', name, value: v });
      r.checked = prefs.values[key] === v;
      r.addEventListener('change', () => {
        if (r.checked && prefs.set(key, v)) {
          tick.textContent = '✓ saved';
          clearTimeout(tick._t);
          tick._t = setTimeout(() => { tick.textContent = ''; }, 2500);
          onSaved?.();
        }
      });
      return h('label.check', r, h('span', text));
    }), tick);
  return group;
}

export function createSettingsView(ctx) {
  const { bridge, page, model, toast } = ctx;
  const opt = page.opt || {};

  // Logfiles folder
  const pathOut = h('code.path', '…');
  const pathMsg = h('p.field-msg', { role: 'status' });
  const changeBtn = h('button.btn', { type: 'button', hidden: !opt.desktop }, icon('folder'), h('span', 'Change…'));
  async function loadPath() {
    if (!opt.desktop) {
      pathOut.textContent = 'set by the program';
      pathMsg.textContent = 'This program was started without the desktop option, so the folder is shown and changed on the machine it runs on.';
      return;
    }
    try {
      const r = await bridge.request('logfiles', 'get_logfile_path', {});
      pathOut.textContent = (r.content && r.content.path_logfiles) || '—';
      pathMsg.textContent = '';
    } catch (e) {
      pathOut.textContent = '—';
      pathMsg.textContent = `The folder could not be read: ${e.message}`;
    }
  }
  changeBtn.addEventListener('click', async () => {
    changeBtn.disabled = true;
    pathMsg.textContent = 'A folder dialog opens on the machine the program runs on…';
    try {
      // The program waits for the person at its folder dialog.
      await bridge.request('logfiles', 'change_path', {}, { timeout: 300000 });
      await loadPath();
      pathMsg.textContent = '✓ saved – the list shows the new folder';
      model.load({ selectFirst: true });
    } catch (e) {
      pathMsg.textContent = `Not changed: ${e.message}`;
    } finally {
      changeBtn.disabled = false;
    }
  });

  // Units: a live example shows what the choice means.
  const example = h('p.muted.units-example');
  const drawExample = () => { example.textContent = `Example: ${speed(27.78)} · ${accel(9.80665)} · ${temperature(21.5)}`; };
  drawExample();

  // Program logs
  const logsBody = h('tbody');
  const logsMsg = h('p.field-msg', { role: 'status' });
  async function loadLogs() {
    logsMsg.textContent = 'Reading…';
    try {
      const r = await bridge.request('files', 'list', {});
      const list = Array.isArray(r.content) ? r.content.filter((f) => f && typeof f.filename === 'string') : [];
      list.sort((a, b) => (b.date || 0) - (a.date || 0));
      logsMsg.textContent = list.length ? '' : 'No log files yet.';
      fill(logsBody, list.map((f) => h('tr',
        h('th', { scope: 'row' }, h('code', f.filename)),
        h('td.num', bytes(f.size)),
        h('td', dateTime(f.date)),
        h('td', h('button.btn.btn-small', { type: 'button', onclick: () => download(f.filename) }, icon('download'), h('span', 'Download'))))));
    } catch (e) {
      logsMsg.textContent = `The list could not be read: ${e.message}`;
    }
  }
  async function download(name) {
    try {
      const r = await bridge.request('files', 'rqst_download', { file_path: name });
      const p = r.content && r.content.file_path;
      if (!p) throw new Error('the program sent no download location');
      startDownload(`/download/${p}`);
    } catch (e) {
      toast({ title: `${name} not downloaded`, text: e.message, kind: 'error' });
    }
  }

  // About
  const version = page.version === undefined || page.version === null || page.version === -1 ? 'development build' : String(page.version);
  const server = h('span');
  const diag = () => JSON.stringify({
    app: page.app_name || 'Morvane', version, views: page.views, options: opt,
    connection: bridge.status, days: model.days.size, agent: navigator.userAgent,
  }, null, 2);

  const sec = (id, title, ...body) => h('section.settings-section', { id: `settings-${id}`, 'aria-labelledby': `settings-${id}-h` },
    h('h2', { id: `settings-${id}-h` }, title), ...body);
  const nav = h('nav.settings-nav', { 'aria-label': 'Settings sections' }, h('ul', SECTIONS.map(([id, t]) =>
    h('li', h('a', { href: `#settings-${id}`, onclick: (ev) => { ev.preventDefault(); el.querySelector(`#settings-${id}`).scrollIntoView({ behavior: 'smooth' }); el.querySelector(`#settings-${id}-h`).focus(); } }, t)))));
  const body = h('div.settings-body',
    sec('logfiles', 'Logfiles folder',
      h('p.muted', 'All days and logs live in this folder.'),
      h('div.path-row', pathOut, changeBtn), pathMsg),
    sec('units', 'Units',
      h('p.muted', 'How values are shown. Kept in this browser.'),
      radioGroup('speed', 'Speed', drawExample), radioGroup('accel', 'Acceleration', drawExample),
      radioGroup('temp', 'Temperature', drawExample), example),
    sec('appearance', 'Appearance',
      radioGroup('theme', 'Theme'),
      h('p.muted', 'The light theme has high contrast for use in sunlight.')),
    sec('logs', 'Program logs',
      h('p.muted', 'The log files the program keeps in its log folder. Send them along when you report a problem.'),
      h('div.table-wrap', h('table.log-table', h('thead', h('tr', ['File', 'Size', 'Changed', ''].map((c) => h('th', { scope: 'col' }, c)))), logsBody)),
      logsMsg,
      h('button.btn.btn-small', { type: 'button', onclick: loadLogs }, icon('refresh'), h('span', 'Refresh'))),
    sec('about', 'About',
      h('dl.facts', h('dt', 'Program'), h('dd', `${page.app_name || 'Morvane'} LogData`), h('dt', 'Version'), h('dd', version),
        h('dt', 'Connection'), h('dd', server)),
      h('button.btn.btn-small', {
        type: 'button',
        onclick: async () => {
          try { await navigator.clipboard.writeText(diag()); toast({ title: 'Copied', text: 'Diagnostics are on the clipboard.' }); } catch { toast({ title: 'Not copied', text: 'The browser did not allow the clipboard.', kind: 'error' }); }
        },
      }, 'Copy diagnostics')));
  for (const s of body.querySelectorAll('h2')) s.tabIndex = -1;
  const el = h('section.view-settings', h('h1.view-title', 'Settings'), h('div.settings-layout', nav, body));

  const drawServer = () => { server.textContent = { connected: 'connected', connecting: 'connecting…', disconnected: 'not connected', shutdown: 'program closed' }[bridge.status]; };
  let loaded = false;
  const refresh = () => { loadPath(); loadLogs(); loaded = true; };
  bridge.onStatus((s) => {
    drawServer();
    if (s === 'connected' && !loaded && !el.hidden) refresh();
  });
  drawServer();
  return {
    el,
    show: () => { if (!loaded && bridge.connected) refresh(); },
    reconnected: () => { if (!el.hidden) refresh(); else loaded = false; },
  };
}

// The program's live state (debug option only).
createSettingsView.stateVector = (ctx) => {
  const tree = h('div.state-tree');
  const age = h('span.muted');
  const el = h('section', h('h1.view-title', 'State vector'), h('div.panel', h('div.panel-head', h('h2', 'Program state'), age), tree));
  const node = (value) => h('dl', Object.entries(value).map(([k, v]) => [h('dt', k),
    h('dd', v && typeof v === 'object' && !Array.isArray(v) ? node(v) : v === null ? '—' : JSON.stringify(v))]));
  return {
    el,
    state: (s) => {
      if (el.hidden) return;
      fill(tree, Object.keys(s).length ? node(s) : h('p.muted', 'No state reported yet.'));
      age.textContent = `updated ${new Date().toLocaleTimeString()}`;
    },
  };
};
