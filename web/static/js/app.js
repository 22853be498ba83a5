// Page shell: sidebar of views, connection indicator, live state, and the bridge connection.
import { iconSvg } from './icons.js';
import { connect } from './connection.js';
import { renderView, viewLabel, fillState } from './views.js';

const page = JSON.parse(document.getElementById('page-data').textContent);
const state = { values: {}, updated: 0 };
let current = null;

const sidebar = document.getElementById('sidebar');
const main = document.getElementById('main');
const conn = document.getElementById('connection');
const banner = document.getElementById('banner');

function selectView(name) {
  current = name;
  for (const li of sidebar.children) {
    const on = li.dataset.view === name;
    li.classList.toggle('active', on);
    li.querySelector('button').setAttribute('aria-selected', on ? 'true' : 'false');
  }
  renderView(main, name, state);
  history.replaceState(null, '', `#${name}`);
}

function buildSidebar() {
  const notClickable = new Set(page.sibebar_views_not_clickable || []);
  for (const [name, icon] of page.sidebar_views || []) {
    const li = document.createElement('li');
    li.dataset.view = name;
    li.id = name;
    const b = document.createElement('button');
    b.type = 'button';
    b.setAttribute('role', 'tab');
    b.innerHTML = `${iconSvg(icon)}<span></span>`;
    b.querySelector('span').textContent = viewLabel(name);
    b.disabled = notClickable.has(name);
    b.addEventListener('click', () => selectView(name));
    li.appendChild(b);
    sidebar.appendChild(li);
  }
  if (!sidebar.children.length) {
    main.innerHTML = '<section class="empty-card"><h2>No views</h2><p>This program was started without views.</p></section>';
    return;
  }
  const want = location.hash.slice(1);
  selectView(page.views.includes(want) ? want : page.views[0]);
}

const STATES = {
  connected: 'Connected',
  connecting: 'Connecting…',
  disconnected: 'Disconnected',
  shutdown: 'Program closed',
};

function setConnection(s) {
  conn.className = `conn conn-${s}`;
  conn.dataset.state = s;
  conn.querySelector('.conn-text').textContent = STATES[s];
  banner.hidden = s === 'connected' || s === 'connecting';
  if (s === 'shutdown') banner.textContent = 'The program was closed. Start it again to continue.';
  document.body.classList.toggle('offline', s !== 'connected');
}

function onData(msg) {
  const s = msg && msg.state && msg.state.state;
  if (s && typeof s === 'object') {
    state.values = s;
    state.updated = Date.now();
    fillState(document.getElementById('state-tree'), state);
  }
}

buildSidebar();
setConnection('connecting');
const bridge = connect({ sessionToken: page.session_token, onData, onState: setConnection });
window.morvane = { bridge, page, state, get view() { return current; } };
document.getElementById('sidebar-foot').textContent = page.is_admin ? 'admin' : '';
