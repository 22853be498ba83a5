// Sidebar icons as inline SVG paths (24x24, stroked), keyed by the server's icon names.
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
  'icon-stack': 'M12 4l8 4-8 4-8-4zM4 12l8 4 8-4M4 16l8 4 8-4',
  'icon-basic': 'M5 5h14v14H5z',
};

export function iconSvg(name) {
  const d = P[name] || P['icon-basic'];
  return `<svg class="icon" viewBox="0 0 24 24" aria-hidden="true"><path d="${d}"/></svg>`;
}
