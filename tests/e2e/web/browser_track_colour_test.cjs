// The track coloured by a channel in the Logdata view, in Chromium against the real program on a
// processed generated log with laps: the legend names the speed range of the visible window (the
// service's own statistics of that window), the slowest and fastest points of the window are
// drawn in the scale's two end colours, parts outside the window are not coloured, and a zoom
// changes the range. Figure: a 36 000-point track coloured by speed and redrawn on map zooms in
// the page (the times are printed, not asserted). Screenshots in the light and the dark theme.
// Usage: node browser_track_colour_test.cjs PORT WORKDIR (NODE_MODULES, OUT_DIR, MV_SAMPLEGEN, MV_TOOL from the environment)
'use strict';
const B = require('./browser_harness.cjs')('browser track colour');
const { check, shot, until, sleep } = B;
const { SPEED, settled, openLog, laps, theme } = require('./browser_analysis_common.cjs')(B);

// Drawn colours may sit this far (a fraction of the scale) from the value's own colour: the map
// joins track points closer than a pixel and colours them by their mean.
const SCALE_TOL = 0.06;

B.run(async (context) => {
  const page = await openLog(context);

  // --- track coloured by speed ---------------------------------------------------------------
  await page.selectOption('.tc-select', SPEED);
  const lapList = await laps(page);
  check('the log has laps', lapList && lapList.length >= 2, lapList);
  await page.click(`.lap-btn[data-lap="${lapList[1]}"]`);
  await settled(page);

  // Legend against the service's statistics of the window; end colours at the extreme points.
  const colourFacts = () => page.evaluate(async () => {
    const ld = window.morvane.logdata;
    const c = ld.colour;
    const w = ld.view.shown();
    const s = await ld.analysis.windowStats({ group: 'GPS_Speed', trace: 'Velocity' }, w[0], w[1]);
    const f = new Intl.NumberFormat(undefined, { minimumFractionDigits: 1, maximumFractionDigits: 1, signDisplay: 'negative' });
    const [i0, i1] = c.windowRange();
    let lo = i0;
    let hi = i0;
    for (let i = i0; i < i1; i++) {
      if (c.v[i] < c.v[lo]) lo = i;
      if (c.v[i] > c.v[hi]) hi = i;
    }
    // A point of the track well outside the window (not on another lap of the window either).
    const t = ld.map.t;
    const outside = [...t.keys()].find((i) => (t[i] < w[0] || t[i] > w[1]) && c.colourAtSegment(i)[3] === 0);
    const outsideCount = [...t.keys()].filter((i) => t[i] < w[0] || t[i] > w[1]).length;
    // Where on the scale a drawn colour lies (the nearest of 256 steps).
    const { scaleRgb } = await import('/static/js/state/colour_scale.js');
    const onScale = (px) => {
      if (!px || px[3] < 200) return null;
      let best = 0;
      let bestD = Infinity;
      for (let k = 0; k <= 255; k++) {
        const s = scaleRgb(k / 255);
        const dd = (s[0] - px[0]) ** 2 + (s[1] - px[1]) ** 2 + (s[2] - px[2]) ** 2;
        if (dd < bestD) { bestD = dd; best = k / 255; }
      }
      return bestD < 30 * 30 ? best : null;
    };
    return {
      w, legend: [document.querySelector('.tc-min').textContent, document.querySelector('.tc-max').textContent],
      want: [f.format(s.min * 3.6), f.format(s.max * 3.6)], unit: document.querySelector('.tc-name').textContent,
      low: onScale(c.colourAtSegment(lo)), high: onScale(c.colourAtSegment(hi)), range: c.range,
      outside: outside !== undefined, outsideCount, drawMs: c.drawMs,
    };
  });
  const lapColour = await until(page, () => window.morvane.logdata.colour.range && !document.querySelector('.tc-legend').hidden)
    .then(colourFacts);
  check('legend names the channel and its display unit', lapColour.unit === 'Velocity km/h', lapColour.unit);
  check('legend min and max are the speed range of the window (service statistics)',
    JSON.stringify(lapColour.legend) === JSON.stringify(lapColour.want), lapColour);
  check('the slowest and fastest points of the window are drawn in the scale\'s end colours',
    lapColour.low !== null && lapColour.low <= SCALE_TOL && lapColour.high !== null && lapColour.high >= 1 - SCALE_TOL, lapColour);
  await shot(page, 'tc_01_lap');

  // Zoom into the first third of the lap: the range follows the window.
  await page.evaluate(() => {
    const v = window.morvane.logdata.view;
    const [a, b] = v.window;
    v.setWindow([a, a + (b - a) / 3]);
  });
  await settled(page);
  const zoomed = await until(page, (prev) => {
    const w = window.morvane.logdata.view.shown();
    return w[1] < prev[1] && document.querySelector('.tc-max').textContent;
  }, lapColour.w).then(colourFacts);
  check('zoomed: legend follows the window (service statistics of the new window)',
    JSON.stringify(zoomed.legend) === JSON.stringify(zoomed.want) && JSON.stringify(zoomed.want) !== JSON.stringify(lapColour.want), zoomed);
  check('zoomed: end colours at the window\'s slowest and fastest points',
    zoomed.low !== null && zoomed.low <= SCALE_TOL && zoomed.high !== null && zoomed.high >= 1 - SCALE_TOL, zoomed);
  // The other laps drive the same road; outside this part of a lap some track is left uncoloured.
  check('zoomed: track outside the window is not coloured', zoomed.outsideCount > 0 && zoomed.outside, zoomed);
  await shot(page, 'tc_02_zoomed');

  await theme(page, 'dark');
  check('dark theme: the track stays coloured', await page.evaluate(() => !!window.morvane.logdata.colour.range));
  await shot(page, 'tc_03_dark');
  await theme(page, 'light');
  await until(page, () => window.morvane.logdata.colour.range);

  // --- figure: a 36 000-point track coloured by speed, and redrawn on a map zoom ---------------
  const fig = await page.evaluate(() => {
    const ld = window.morvane.logdata;
    const n = 36000;
    const [e0, e1] = ld.view.extent; // the whole track lies in the visible window
    const times = new Float64Array(n);
    const lat = new Float64Array(n);
    const lon = new Float64Array(n);
    const v = new Float64Array(n);
    for (let i = 0; i < n; i++) {
      const a = (2 * Math.PI * i) / 1200; // 30 laps of a 1200-point circuit
      times[i] = e0 + ((e1 - e0) * i) / (n - 1);
      lat[i] = 48.1 + 0.004 * Math.sin(a) + 0.001 * Math.sin(3 * a);
      lon[i] = 11.5 + 0.006 * Math.cos(a);
      v[i] = 80 + 60 * Math.sin(2 * a) + (i % 7);
    }
    ld.map.setTrack(times, lat, lon);
    const m = ld.map.map;
    const median = (a) => [...a].sort((x, y) => x - y)[a.length >> 1];
    const stat = () => ({ ms: ld.colour.drawMs, ...ld.colour.phases, segments: ld.colour.segmentCount });
    // Colouring, five times (the machine running the tests is shared: the median is the figure).
    const colours = [];
    const t0 = performance.now();
    for (let k = 0; k < 5; k++) {
      ld.colour.setValues(k % 2 ? v : v.map((x) => x + 1));
      colours.push(stat());
    }
    const withBaseMs = (performance.now() - t0) / 5;
    // Zoom in and out about a point of the track, five times each: every zoom projects and draws
    // the track anew.
    const zooms = [];
    const z0 = m.getZoom();
    // The point of the track nearest the middle of the map: it stays in place while zooming.
    const size = m.getSize();
    let about = ld.map.pts[0];
    let best = Infinity;
    for (const p of ld.map.pts) {
      const c = m.latLngToContainerPoint(p);
      const d = Math.hypot(c.x - size.x / 2, c.y - size.y / 2);
      if (d < best) { best = d; about = p; }
    }
    for (let k = 0; k < 10; k++) {
      m.setZoomAround(about, k % 2 ? z0 : z0 + 1, { animate: false });
      zooms.push(stat());
    }
    return {
      colour: colours, colourMedian: median(colours.map((c) => c.ms)), withBaseMs,
      zooms, zoomMedian: median(zooms.map((z) => z.ms)), range: ld.colour.range,
    };
  });
  const fmt = (z) => `${z.ms.toFixed(1)} ms (projection and merging ${z.merge.toFixed(1)} ms, strokes ${z.strokes.toFixed(1)} ms, ${z.segments} segments at zoom ${z.zoom})`;
  console.log(`figure: colouring a 36 000-point track by speed, median of 5: ${fig.colourMedian.toFixed(1)} ms; last: ${fmt(fig.colour[4])}; ` +
    `with the map's faded base line redrawn too: ${fig.withBaseMs.toFixed(1)} ms on average`);
  console.log(`figure: redraw on a map zoom, median of 10: ${fig.zoomMedian.toFixed(1)} ms; zoomed in: ${fmt(fig.zooms[0])}; back: ${fmt(fig.zooms[1])}`);
  check('figure: the 36 000-point track was coloured over its range', fig.range && fig.range[0] < 25 && fig.range[1] > 140, fig);
  await sleep(500); // a zoom animation of the map may still run
  await shot(page, 'tc_04_figure_track');
});
