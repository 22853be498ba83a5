// The views of the interface. The real views come with their services; until then each shows
// what it will hold. The settings view already shows the program's live state.
const LABELS = {
  view_logfiles: 'Logfiles',
  view_logdata: 'Logdata',
  view_settings: 'Settings',
  view_state_vector: 'State vector',
  view_state: 'State',
  view_overview: 'Overview',
};

export function viewLabel(name) {
  if (LABELS[name]) return LABELS[name];
  const words = name.replace(/^view_/, '').split('_');
  return words.map((w) => w.charAt(0).toUpperCase() + w.slice(1)).join(' ');
}

const EMPTY = {
  view_logfiles: {
    title: 'No logs yet',
    text: 'Logged days and their runs will appear here. Connect a logger or upload files to begin.',
  },
  view_logdata: {
    title: 'No log open',
    text: 'Open a log from Logfiles to chart its channels, laps and track.',
  },
};

export function renderView(main, name, state) {
  main.innerHTML = '';
  const h = document.createElement('h1');
  h.className = 'view-title';
  h.textContent = viewLabel(name);
  main.appendChild(h);
  if (name === 'view_settings' || name === 'view_state_vector' || name === 'view_state') {
    main.appendChild(stateSection(state));
    return;
  }
  const e = EMPTY[name] || { title: viewLabel(name), text: 'This view is not available yet.' };
  const card = document.createElement('section');
  card.className = 'empty-card';
  card.innerHTML = '<h2></h2><p></p>';
  card.querySelector('h2').textContent = e.title;
  card.querySelector('p').textContent = e.text;
  main.appendChild(card);
}

function stateSection(state) {
  const sec = document.createElement('section');
  sec.className = 'panel';
  sec.innerHTML = `<div class="panel-head"><h2>Program state</h2><span class="muted" id="state-age"></span></div>
    <div class="state-tree" id="state-tree"></div>`;
  fillState(sec.querySelector('#state-tree'), state);
  return sec;
}

export function fillState(tree, state) {
  if (!tree) return;
  tree.innerHTML = '';
  const keys = Object.keys(state.values || {});
  if (!keys.length) {
    tree.innerHTML = '<p class="muted">No state reported yet. Services report here once a second.</p>';
    return;
  }
  tree.appendChild(node(state.values));
  const age = document.getElementById('state-age');
  if (age && state.updated) age.textContent = `updated ${new Date(state.updated).toLocaleTimeString()}`;
}

function node(value) {
  const dl = document.createElement('dl');
  for (const [k, v] of Object.entries(value)) {
    const dt = document.createElement('dt');
    dt.textContent = k;
    const dd = document.createElement('dd');
    if (v && typeof v === 'object' && !Array.isArray(v)) dd.appendChild(node(v));
    else dd.textContent = v === null ? '—' : JSON.stringify(v);
    dl.append(dt, dd);
  }
  return dl;
}
