// A perceptually uniform sequential colour scale (dark violet → blue → green → yellow) built from
// eleven evenly spaced control colours, interpolated linearly between them. Used wherever a value
// is shown as a colour (track by channel), with a legend that names the range.
const STOPS = ['#440154', '#482475', '#414487', '#355f8d', '#2a788e', '#21918c', '#22a884', '#44bf70', '#7ad151', '#bddf26', '#fde725']
  .map((c) => [1, 3, 5].map((i) => parseInt(c.slice(i, i + 2), 16)));

// [r, g, b] (0..255) at f in 0..1 (held to the ends outside).
export function scaleRgb(f) {
  const x = Math.min(1, Math.max(0, Number.isFinite(f) ? f : 0)) * (STOPS.length - 1);
  const i = Math.min(STOPS.length - 2, Math.floor(x));
  const k = x - i;
  const a = STOPS[i];
  const b = STOPS[i + 1];
  return [0, 1, 2].map((c) => Math.round(a[c] + (b[c] - a[c]) * k));
}

export const rgbCss = ([r, g, b]) => `rgb(${r}, ${g}, ${b})`;

// A CSS gradient of the whole scale, left (minimum) to right (maximum).
export function scaleGradient(direction = 'to right') {
  const parts = STOPS.map((c, i) => `${rgbCss(c)} ${Math.round((i / (STOPS.length - 1)) * 100)}%`);
  return `linear-gradient(${direction}, ${parts.join(', ')})`;
}

// Colours of `bins` steps of the scale, both ends included: a value at f is drawn in bin
// binOf(f, bins), so the minimum gets the scale's first colour and the maximum its last.
export function scaleBins(bins) {
  return Array.from({ length: bins }, (_, i) => rgbCss(scaleRgb(i / (bins - 1))));
}
export const binOf = (f, bins) => Math.min(bins - 1, Math.max(0, Math.round(f * (bins - 1))));
