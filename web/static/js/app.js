// Page shell: sidebar of views, connection indicator and banner, jobs drawer, toasts, theme and
// the keyboard shortcut sheet. Views are made once and kept, so switching keeps their state.
import { createBridge } from './net/bridge.js';
import { LogfilesModel } from './state/logfiles.js';
import { jobs } from './state/jobs.js';
import { prefs, applyTheme } from './state/prefs.js';
import { logName } from './state/format.js';
import { h, fill } from './widgets/dom.js';
import { iconSvg } from './widgets/icons.js';
import { initToasts, toast } from './widgets/toast.js';
import { addShortcuts, showShortcuts } from './widgets/shortcut_sheet.js';
import { createJobsDrawer } from './widgets/jobs_drawer.js';
import { createLogfilesView } from './views/logfiles.js';
import { createSettingsView } from './views/settings.js';
import { createLogdataView } from './views/logdata.js';
import { createCompareView } from './views/compare.js';

const page = JSON.parse(document.getElementById('page-data').textContent);
applyTheme();
prefs.subscribe(applyTheme);
matchMedia('(prefers-color-scheme: dark)').addEventListener('change', applyTheme);

const LABELS = {
  view_logfiles: 'Logfiles',
  view_logdata: 'Logdata',
  view_lapdata_multi: 'Compare laps',
  view_settings: 'Settings',
  view_state_vector: 'State vector',
};
const viewLabel = (name) => LABELS[name]
  || name.replace(/^view_/, '').split('_').map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join(' ');

const sidebar = document.getElementById('sidebar');
const main = document.getElementById('main');
const conn = document.getElementById('connection');
const banner = document.getElementById('banner');
const breadcrumb = document.getElementById('breadcrumb');
initToasts(document.getElementById('toasts'));

const bridge = createBridge({ sessionToken: page.session_token });
const model = new LogfilesModel(bridge);
const drawer = createJobsDrawer({ ringHost: document.getElementById('jobs-ring-host') });
document.getElementById('jobs-host').appendChild(drawer.el);

const ctx = { bridge, page, model, jobs, toast, navigate: (v) => selectView(v), get view() { return current; } };
// A view's own log changed: the breadcrumb follows it.
ctx.crumbChanged = () => updateBreadcrumb();
// "Open in Logdata": the Logdata view shows the log (it is made on first use).
ctx.openLog = (ds, n) => {
  selectView('view_logdata');
  views.get('view_logdata')?.open?.(ds, n);
};
// "Compare laps": the comparison view shows the laps of the log (made on first use).
ctx.compareLaps = (ds, n, laps = null) => {
  selectView('view_lapdata_multi');
  views.get('view_lapdata_multi')?.open?.(ds, n, laps);
};
const factories = {
  view_logfiles: createLogfilesView,
  view_settings: createSettingsView,
  view_logdata: createLogdataView,
  view_lapdata_multi: createCompareView,
  view_state_vector: createSettingsView.stateVector,
};
const views = new Map();
let current = null;

function selectView(name, { focus = false } = {}) {
  if (!page.views.includes(name)) return;
  if (!views.has(name)) {
    const make = factories[name] || placeholderView;
    const v = make(ctx, name);
    v.el.classList.add('view');
    v.el.hidden = true;
    v.el.id = `${name}-panel`;
    v.el.setAttribute('role', 'tabpanel');
    v.el.setAttribute('aria-labelledby', `${name}-tab`);
    main.appendChild(v.el);
    views.set(name, v);
  }
  if (current && current !== name) {
    views.get(current).el.hidden = true;
    views.get(current).hide?.();
  }
  current = name;
  for (const li of sidebar.children) {
    const on = li.dataset.view === name;
    li.classList.toggle('active', on);
    const b = li.querySelector('button');
    b.setAttribute('aria-selected', on ? 'true' : 'false');
    b.tabIndex = on ? 0 : -1;
  }
  const v = views.get(name);
  v.el.hidden = false;
  v.show?.();
  if (focus) v.focus?.();
  history.replaceState(null, '', `#${name}`);
  updateBreadcrumb();
}

function placeholderView(_ctx, name) {
  const el = h('section', h('h1.view-title', viewLabel(name)),
    h('div.empty-card', h('h2', viewLabel(name)), h('p', 'This view is not part of this version.')));
  return { el };
}

function buildSidebar() {
  const notClickable = new Set(page.sibebar_views_not_clickable || []);
  for (const [name, iconName] of page.sidebar_views || []) {
    const b = h('button', { type: 'button', role: 'tab', id: `${name}-tab`, 'aria-controls': `${name}-panel`, html: iconSvg(iconName) },
      h('span', viewLabel(name)));
    b.disabled = notClickable.has(name);
    b.addEventListener('click', () => selectView(name));
    sidebar.appendChild(h('li', { dataset: { view: name }, id: name, role: 'presentation' }, b));
  }
  // Tabs: arrows move between views, Enter/Space/click select (WAI-ARIA tabs).
  sidebar.addEventListener('keydown', (ev) => {
    const tabs = [...sidebar.querySelectorAll('button:not([disabled])')];
    const i = tabs.indexOf(document.activeElement);
    if (i < 0) return;
    let j = null;
    if (ev.key === 'ArrowDown' || ev.key === 'ArrowRight') j = (i + 1) % tabs.length;
    if (ev.key === 'ArrowUp' || ev.key === 'ArrowLeft') j = (i - 1 + tabs.length) % tabs.length;
    if (ev.key === 'Home') j = 0;
    if (ev.key === 'End') j = tabs.length - 1;
    if (j === null) return;
    ev.preventDefault();
    tabs[j].focus();
    selectView(tabs[j].closest('li').dataset.view);
  });
  if (!sidebar.children.length) {
    main.appendChild(h('section.empty-card', h('h2', 'No views'), h('p', 'This program was started without views.')));
    return;
  }
  // The desktop opens the page with ?open_file=PATH (no view named): the Logdata view opens it.
  const opensFile = !location.hash && new URLSearchParams(location.search).has('open_file');
  const want = opensFile ? 'view_logdata' : location.hash.slice(1);
  selectView(page.views.includes(want) ? want : page.views[0]);
}

const STATUS_TEXT = {
  connected: 'Connected',
  connecting: 'Connecting…',
  disconnected: 'Disconnected',
  shutdown: 'Program closed',
};
let everConnected = false;

function setConnection(s) {
  conn.className = `conn conn-${s}`;
  conn.dataset.state = s;
  conn.querySelector('.conn-text').textContent = STATUS_TEXT[s];
  const lost = s === 'disconnected' || (s === 'connecting' && everConnected);
  banner.hidden = !(lost || s === 'shutdown');
  banner.textContent = s === 'shutdown'
    ? 'The program was closed. Start it again to continue; this page reconnects by itself.'
    : 'Connection to the program lost – reconnecting… Actions are disabled until it is back.';
  document.body.classList.toggle('offline', s !== 'connected');
  if (s === 'connected') {
    // Events sent while the connection was down are lost: ask again for what the page shows.
    model.load();
    if (everConnected) for (const v of views.values()) v.reconnected?.();
    everConnected = true;
  } else {
    for (const j of jobs.running) if (j.via === 'logfiles') jobs.detach(j.id);
  }
}

// The log the page works on: the one the current view shows (crumb()), else the selected one.
function updateBreadcrumb() {
  const own = views.get(current)?.crumb?.();
  if (own) { fill(breadcrumb, own); return; }
  const s = model.selection;
  fill(breadcrumb, s ? [h('span.crumb', s.ds), s.n !== null ? [h('span.crumb-sep', { 'aria-hidden': 'true' }, '›'), h('span.crumb.crumb-log', logName(s.n))] : null]
    : 'No log selected');
}

addShortcuts('Everywhere', [
  ['?', 'this list'],
  ['/', 'filter the log tree · search channels'],
  ['Esc', 'close dialogs and sheets'],
]);
addShortcuts('Logfiles', [
  ['↑ · ↓', 'move in the log tree'],
  ['→ · ←', 'open / close a day, go to its logs / back to the day'],
  ['Enter', 'open the selected day or log'],
  ['F2', 'rename the selected day · describe the selected log'],
  ['Del', 'delete the selected day or log (asks first)'],
]);
addShortcuts('Compare laps', [
  ['D', 'x axis time ↔ distance'],
  ['R', 'the lap whose losses are listed becomes the reference'],
]);

document.getElementById('help-btn').addEventListener('click', showShortcuts);
document.addEventListener('keydown', (ev) => {
  const t = ev.target;
  const typing = t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName));
  if (typing || ev.ctrlKey || ev.metaKey || ev.altKey || document.querySelector('dialog[open]')) return;
  if (ev.key === '?') { ev.preventDefault(); showShortcuts(); }
  if (ev.key === '/' && views.get(current)?.focusFilter) { ev.preventDefault(); views.get(current).focusFilter(); }
  else views.get(current)?.key?.(ev);
});

// Toasts of the program ("msgs" of type toast or alert). Its news about work this page started
// is already told by the page's own messages and jobs (failures included); news caused by other
// pages or by the program itself is shown.
bridge.onToast((m) => {
  if (!m || (m.type !== 'toast' && m.type !== 'alert')) return;
  const text = String(m.text ?? '');
  const title = String(m.title ?? '');
  const bad = m.type === 'alert' || /fail|error|unsupported/i.test(`${text} ${title}`);
  const topic = typeof m.topic === 'string' ? m.topic : '';
  const ours = topic && (bridge.sinceRequest(topic) < 5000 || jobs.running.some((j) => j.via === topic));
  if (ours) return;
  toast({ title, text, kind: bad ? 'error' : 'info' });
  // Someone else changed the logfiles: show the list as it is now.
  if (topic === 'logfiles' && bridge.connected) model.load();
});
// Back to this tab: other tabs or the program may have changed the folder meanwhile.
document.addEventListener('visibilitychange', () => {
  if (document.visibilityState === 'visible' && bridge.connected && model.loaded) model.load();
});
bridge.onState((s) => {
  if (s.logfiles) {
    jobs.serverState(s.logfiles);
    if (s.logfiles.state === 'idle') jobs.serverIdle();
  }
  for (const v of views.values()) v.state?.(s);
});
bridge.onStatus(setConnection);
model.subscribe((tags) => { if (tags.has('selection') || tags.has('list')) updateBreadcrumb(); });

buildSidebar();
setConnection(bridge.status);
updateBreadcrumb();
document.getElementById('sidebar-foot').textContent = page.is_admin ? 'admin' : '';
window.morvane = { bridge, page, model, jobs, prefs, get view() { return current; }, selectView, get logdata() { return views.get('view_logdata')?.probe; }, get compare() { return views.get('view_lapdata_multi')?.probe; } };
