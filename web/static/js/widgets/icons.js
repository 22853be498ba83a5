// Icons as inline SVG paths (24x24, stroked), keyed by the server's sidebar icon names and by
// the actions of the page.
const P = {
  'icon-collection': 'M4 6h16M4 12h16M4 18h10',
  'icon-grid1x2': 'M4 4h16v7H4zM4 13h16v7H4z',
  'icon-settings-slider': 'M4 7h10M18 7h2M4 17h4M12 17h8M14 5v4M8 15v4',
  'icon-state': 'M4 18l5-6 4 4 7-9',
  'icon-home': 'M4 11l8-7 8 7v9H4z',
  'icon-terminal': 'M4 6l6 6-6 6M12 18h8',
  'icon-chart': 'M4 20V4M4 20h16M8 16l4-6 3 3 5-7',
  'icon-map': 'M3 6l6-2 6 2 6-2v14l-6 2-6-2-6 2z',
  'icon-database': 'M4 6c0-3 16-3 16 0v12c0 3-16 3-16 0zM4 6c0 3 16 3 16 0',
  'icon-racetrack': 'M7 5h10a4 4 0 010 8h-6a3 3 0 000 6h9M4 19h3M7 5a3 3 0 000 6',
  'icon-stack': 'M12 4l8 4-8 4-8-4zM4 12l8 4 8-4M4 16l8 4 8-4',
  'icon-basic': 'M5 5h14v14H5z',
  upload: 'M12 16V4M7 9l5-5 5 5M4 16v4h16v-4',
  download: 'M12 4v12M7 11l5 5 5-5M4 20h16',
  demo: 'M12 3l2.2 5.3L20 9l-4.4 3.8L17 19l-5-3-5 3 1.4-6.2L4 9l5.8-.7z',
  drive: 'M4 14h16v5H4zM6 14l2-9h8l2 9M8 17h.01',
  convert: 'M4 8h12l-3-3M20 16H8l3 3',
  process: 'M12 8a4 4 0 100 8 4 4 0 000-8zM12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1',
  export: 'M14 4h6v6M20 4l-9 9M18 14v6H4V6h6',
  move: 'M5 12h14M14 7l5 5-5 5M5 5v14',
  rename: 'M4 20h4L19 9l-4-4L4 16zM13 7l4 4',
  delete: 'M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13',
  folder: 'M3 6h6l2 2h10v11H3z',
  file: 'M6 3h8l4 4v14H6zM14 3v4h4',
  note: 'M5 4h14v12l-4 4H5zM15 20v-4h4M8 9h8M8 13h5',
  plus: 'M12 5v14M5 12h14',
  refresh: 'M20 11a8 8 0 10-2.3 5.7M20 4v7h-7',
  search: 'M11 4a7 7 0 100 14 7 7 0 000-14zM20 20l-4-4',
  jobs: 'M4 6h16M4 12h10M4 18h6M18 14v6M15 17h6',
  params: 'M4 6h9M17 6h3M4 12h3M11 12h9M4 18h11M19 18h1M15 4v4M9 10v4M17 16v4',
  open: 'M5 12h12M13 6l6 6-6 6',
  check: 'M5 12l4 4 10-10',
  close: 'M6 6l12 12M18 6L6 18',
  caret: 'M9 6l6 6-6 6',
};

export function iconSvg(name, cls = 'icon') {
  const d = P[name] || P['icon-basic'];
  return `<svg class="${cls}" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><path d="${d}"/></svg>`;
}

// The same as an element: a clone of one prepared element per icon (no HTML parsing per use,
// which made drawing many rows slow).
const NS = 'http://www.w3.org/2000/svg';
const made = new Map();
export function icon(name, cls = 'icon') {
  let proto = made.get(name);
  if (!proto) {
    proto = document.createElementNS(NS, 'svg');
    proto.setAttribute('viewBox', '0 0 24 24');
    proto.setAttribute('aria-hidden', 'true');
    proto.setAttribute('focusable', 'false');
    const path = document.createElementNS(NS, 'path');
    path.setAttribute('d', P[name] || P['icon-basic']);
    proto.appendChild(path);
    made.set(name, proto);
  }
  const el = proto.cloneNode(true);
  el.setAttribute('class', cls);
  return el;
}
