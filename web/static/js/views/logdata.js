// The Logdata view: one log at a time with its channel tree, stacked charts on one time axis,
// the GPS track, the laps bar and statistics of the visible window. Everything renders from one
// view state (state/logdata_view.js), which is mirrored into the page address.
import { h, fill } from '../widgets/dom.js';
import { logName, NONE } from '../state/format.js';
import { LogdataView } from '../state/logdata_view.js';
import { LogdataSource } from '../net/logdata_source.js';
import { unitsReady, fileAsLogged } from '../state/units.js';
import { prefs } from '../state/prefs.js';
import { ChannelTree } from '../widgets/channel_tree.js';
import { ChartStack } from '../widgets/chart_stack.js';
import { TrackMap } from '../widgets/track_map.js';
import { progressBar } from '../widgets/progress.js';
import { AnalysisSource } from '../net/analysis_source.js';
import { TrackColour } from '../widgets/track_colour.js';
import { CursorPair } from '../widgets/cursor_pair.js';
import { showWindowTable } from '../widgets/window_table.js';
import { XYPlot } from '../widgets/xy_plot.js';
import { createCsvExport } from './logdata_csv.js';
import { createReplay } from './logdata_replay.js';

const TRACK_POINTS = 4000;
const LAT_LON = [['Lat', 'Lon'], ['Posi_lat', 'Posi_lon'], ['Posi_lat_geo', 'Posi_lon_geo']];

// The picker's entry for an open file (the picker lists logs only).
const FILE_OPTION = 'file';

// Last part of a path, with "/" or "\\" as separator.
export const fileName = (p) => String(p).split(/[\\/]/).filter(Boolean).pop() || String(p);
// What the view calls the open log or file in its messages.
const openName = (log) => (log.file ? fileName(log.file) : logName(log.n));

const nf = (d) => new Intl.NumberFormat(undefined, { minimumFractionDigits: d, maximumFractionDigits: d, signDisplay: 'negative' });

// Lap times as m:ss.000.
export function lapTime(s) {
  if (!Number.isFinite(s) || s < 0) return NONE;
  const m = Math.floor(s / 60);
  return `${m}:${(s - m * 60).toFixed(3).padStart(6, '0')}`;
}

// min, max, mean, first and last of y where x lies in [t0, t1].
export function windowStats(x, y, t0, t1) {
  let n = 0;
  let sum = 0;
  let min = Infinity;
  let max = -Infinity;
  let first = null;
  let last = null;
  for (let i = 0; i < x.length; i++) {
    if (x[i] < t0 || x[i] > t1) continue;
    const v = y[i];
    if (!Number.isFinite(v)) continue;
    if (first === null) first = v;
    last = v;
    n++;
    sum += v;
    if (v < min) min = v;
    if (v > max) max = v;
  }
  return n ? { n, min, max, avg: sum / n, first, last } : null;
}

// The track of the log: the first group that has a latitude and a longitude trace.
function findTrack(structure) {
  for (const [lat, lon] of LAT_LON) {
    for (const [g, traces] of Object.entries(structure)) {
      if (traces.includes(lat) && traces.includes(lon) && traces.includes('Time')) return { group: g, lat, lon };
    }
  }
  return null;
}

export function createLogdataView(ctx) {
  const { model, bridge } = ctx;
  const view = new LogdataView();
  const source = new LogdataSource(bridge);
  let structure = {};
  let laps = [];
  let loadGen = 0;
  let connection = 0; // counts the connections made; each has its own, empty logdata service
  let lastLoad = null; // { key, connection } of the last load started

  // --- header: log picker, breadcrumb, laps ---------------------------------------------------
  const picker = h('select.input.ld-picker', { 'aria-label': 'Log' });
  picker.addEventListener('change', () => {
    if (picker.value === FILE_OPTION) return;
    const [ds, n] = JSON.parse(picker.value);
    open(ds, n);
  });
  const crumb = h('p.ld-crumb');
  const lapsBar = h('div.laps-bar', { role: 'toolbar', 'aria-label': 'Laps', hidden: true });
  const status = h('p.ld-status', { role: 'status' });
  const bar = progressBar({ label: 'Loading', small: true });
  bar.el.classList.add('ld-progress');
  bar.el.hidden = true;
  const csv = createCsvExport({ view, bridge, toast: ctx.toast });
  const replay = createReplay({ view });
  const head = h('header.ld-head', picker, crumb, lapsBar, status, bar.el, replay.el, csv.el);

  // --- body: channels | charts | map and statistics ------------------------------------------
  const tree = new ChannelTree({ onAdd: (tr) => view.addTrace(tr, null), asLogged: () => view.asLogged });
  const stack = new ChartStack({ view, source, onData: () => { renderStats(); pair.drawMarks(); } });
  stack.lapWindow = () => {
    const l = laps.find((x) => x.lap === view.lap);
    return l ? [l.t_start, l.t_end] : null;
  };
  const map = new TrackMap({ onPick: (t) => view.setCursor(t, 'map') });
  const stats = h('table.stats-table');
  const tableBtn = h('button.link-btn.stats-table-btn', {
    type: 'button',
    onclick: () => showWindowTable({ traces: stack.traceData(), window: view.shown(), values: (g, ts, times) => analysis.values(g, ts, times) }),
  }, 'Show as table');
  const statsBox = h('section.stats-box', { 'aria-label': 'Statistics of the visible window' },
    h('div.stats-head', h('h2.stats-title', 'Statistics · visible window'), tableBtn), stats);
  // Analysis: the track coloured by a channel, cursors A/B, the XY plot.
  const analysis = new AnalysisSource(bridge);
  const colour = new TrackColour({
    trackMap: map, shown: () => view.shown(), asLogged: () => view.asLogged,
    values: (ch, times) => analysis.values(ch.group, [ch.trace], times, { nearest: true }).then((v) => v[0]),
  });
  map.el.appendChild(colour.el);
  const pair = new CursorPair({ view, stack, source: analysis });
  const xy = new XYPlot({ view, source: analysis });
  stack.el.appendChild(xy.el);
  const right = h('div.ld-right', map.el, statsBox, pair.el);
  const body = h('div.ld-body', tree.el, stack.el, right);
  const empty = h('section.empty-card',
    h('h2', 'No log open'), h('p', 'Open a log from Logfiles ("Open in Logdata") to chart its channels, laps and track.'),
    h('div.card-actions', h('button.btn.btn-primary', { type: 'button', onclick: () => ctx.navigate('view_logfiles') }, 'Go to Logfiles')));
  // A file that could not be opened: the reason in place of the channels and charts.
  const failTitle = h('h2');
  const failText = h('p');
  const failPath = h('p.ld-fail-path');
  const failed = h('section.empty-card.ld-fail', { role: 'alert', hidden: true }, failTitle, failText, failPath,
    h('div.card-actions', h('button.btn', { type: 'button', onclick: () => ctx.navigate('view_logfiles') }, 'Go to Logfiles')));
  const el = h('section.view-logdata', head, body, empty, failed);

  function renderPicker() {
    const opts = [];
    for (const ds of model.dayOrder || []) {
      const nums = model.days.get(ds) || [];
      if (!nums.length) continue;
      opts.push(h('optgroup', { label: ds }, nums.map((n) => h('option', { value: JSON.stringify([ds, n]) }, `${ds} · ${logName(n)}`))));
    }
    const file = view.log && view.log.file;
    const cur = !view.log ? '' : file ? FILE_OPTION : JSON.stringify([view.log.ds, view.log.n]);
    if (file) opts.unshift(h('option', { value: cur }, `File · ${fileName(file)}`));
    else if (cur && !picker.querySelector(`option[value='${CSS.escape(cur)}']`)) {
      opts.unshift(h('option', { value: cur }, `${view.log.ds} · ${logName(view.log.n)}`));
    }
    fill(picker, opts);
    picker.value = cur;
    picker.hidden = !view.log;
  }

  // Where the open log or file is and its name; also the page's breadcrumb while this view shows.
  function crumbParts(cls = '') {
    const log = view.log;
    if (!log) return null;
    const sep = h('span.crumb-sep', { 'aria-hidden': 'true' }, '›');
    return log.file
      ? [h(`span${cls}`, 'File'), sep, h(`span${cls}.crumb-log`, { title: log.file }, fileName(log.file))]
      : [h(`span${cls}`, log.ds), sep, h(`span${cls}.crumb-log`, logName(log.n))];
  }

  function renderCrumb() {
    fill(crumb, crumbParts());
    ctx.crumbChanged?.();
  }

  function renderLaps() {
    lapsBar.hidden = !laps.length;
    if (!laps.length) { fill(lapsBar); return; }
    const best = laps.reduce((a, b) => ((b.t_end - b.t_start) < (a.t_end - a.t_start) ? b : a));
    fill(lapsBar, h('span.laps-label', 'Laps'), laps.map((l) => {
      const time = Number.isFinite(l.time) ? l.time : l.t_end - l.t_start;
      const b = h('button.lap-btn', {
        type: 'button', 'aria-pressed': view.lap === l.lap ? 'true' : 'false', dataset: { lap: String(l.lap) },
        title: `Lap ${l.lap}: ${lapTime(time)}${l === best ? ' (fastest)' : ''} – zoom all charts to it`,
      }, l === best ? h('span.lap-best', { 'aria-label': 'fastest' }, '★') : null, h('span.lap-num', String(l.lap)), h('span.lap-time', lapTime(time)));
      b.addEventListener('click', () => {
        view.setLap(l.lap);
        view.setWindow([l.t_start, l.t_end]);
      });
      return b;
    }), ctx.compareLaps && laps.length > 1 ? h('button.btn.btn-small.laps-compare', {
      type: 'button', title: 'Overlay the laps of this log and compare them by time or distance',
      onclick: () => ctx.compareLaps(view.log.ds, view.log.n, view.lap !== null ? [view.lap] : null),
    }, 'Compare laps') : null);
  }

  function renderStats() {
    const w = view.shown();
    const rows = [];
    if (w) {
      for (const d of stack.traceData()) {
        const s = windowStats(d.x, d.y, w[0], w[1]);
        const f = nf(d.unit.digits);
        const fmt = (v) => (v === null || v === undefined ? NONE : f.format(v));
        rows.push(h('tr', h('th', { scope: 'row' }, h('span.chart-swatch', { style: `--c:${d.color}`, 'aria-hidden': 'true' }), d.trace,
          d.unit.unit ? h('span.stats-unit', ` ${d.unit.unit}`) : null),
        h('td', fmt(s?.min)), h('td', fmt(s?.max)),
        h('td', { title: d.reduced ? 'Mean of the points drawn (the window may be reduced to the chart width)' : 'Mean of all samples in the window' },
          s ? `${d.reduced ? '≈' : ''}${fmt(s.avg)}` : NONE),
        h('td', fmt(s?.first)), h('td', fmt(s?.last))));
      }
    }
    fill(stats, rows.length ? [
      h('thead', h('tr', h('th', ''), h('th', 'min'), h('th', 'max'), h('th', 'avg'), h('th', 'first'), h('th', 'last'))),
      h('tbody', rows)] : h('tbody', h('tr', h('td.stats-empty', 'Chart a trace to see its statistics'))));
    if (w) statsBox.querySelector('.stats-title').textContent = `Statistics · ${nf(1).format(w[0])} – ${nf(1).format(w[1])} s`;
  }

  function setStatus(text, kind = '') {
    status.textContent = text;
    status.className = `ld-status ${kind}`;
  }

  function showFailure(log, message) {
    failTitle.textContent = `Could not open ${fileName(log.file)}`;
    failText.textContent = message;
    failPath.textContent = log.file;
    failed.hidden = false;
    body.hidden = true;
  }

  // Loads the log or file of the view state into this page's logdata service. A file reports
  // its reading progress in the header. A log that was loaded (or is loading) over this
  // connection is loaded again only when asked for (again), so that the several events of a page
  // start (address restored, connection made) load it once.
  async function loadLog({ again = false } = {}) {
    const log = view.log;
    if (!log || !bridge.connected) return;
    const key = log.file ? `file:${log.file}` : `log:${log.ds}.${log.n}`;
    if (!again && lastLoad && lastLoad.key === key && lastLoad.connection === connection) return;
    lastLoad = { key, connection };
    const gen = ++loadGen;
    stack.ready = false;
    setStatus(`Loading ${openName(log)}…`);
    el.classList.add('loading');
    failed.hidden = true;
    body.hidden = false;
    bar.el.hidden = !log.file;
    bar.set(null);
    const progress = (f) => {
      if (gen !== loadGen) return;
      bar.set(f);
      setStatus(`Loading ${openName(log)}… ${Math.round(f * 100)} %`);
    };
    let job = null;
    let tracked = false;
    // Shows what the service holds: the first groups of a large log (partial), then all of it.
    const show = async (s, partial) => {
      structure = s;
      const asLogged = log.file ? fileAsLogged(log.file) : !source.processed;
      if (asLogged !== view.asLogged) {
        view.asLogged = asLogged;
        stack.sync(); // the charts' units change
      }
      tree.setStructure(structure);
      colour.setStructure(structure);
      xy.setStructure(structure);
      stack.held = partial ? (g) => Array.isArray(s[g]) : null;
      if (!partial) view.keepTraces(structure); // a partial answer lacks groups the layout may use
      const track = findTrack(structure);
      const timed = track ? track.group : Object.keys(structure).find((g) => structure[g].includes('Time'));
      const ext = await source.extent(timed);
      if (gen !== loadGen) return;
      const first = !stack.ready;
      stack.ready = true;
      view.setExtent(ext ? ext[0] : NaN, ext ? ext[1] : NaN);
      view.setWindow(view.window); // clamps a window from the address to the log
      view.flush(); // the charts ask for their data now (also those that waited for the rest)
      if (first) {
        (log.file ? Promise.resolve([]) : source.laps(log.ds, log.n)).then((lapList) => {
          if (gen !== loadGen) return;
          laps = lapList;
          renderLaps();
        });
      }
      if (tracked || (!track && partial)) return;
      tracked = true;
      const trackData = track ? await source.grid(track.group, [track.lat, track.lon], TRACK_POINTS) : null;
      if (gen !== loadGen) return;
      if (trackData && trackData.ys.length === 2) map.setTrack(trackData.x, trackData.ys[0], trackData.ys[1]);
      else map.setTrack(new Float64Array(0), [], []);
      map.setCursor(view.cursor);
      colour.trackChanged();
    };
    // A large log: the GPS track and the first chart first, the rest with progress in the jobs drawer.
    const firstGroups = [...new Set(['GPS_Position', ...(view.charts[0]?.traces || []).map((t) => t.group)])];
    const partial = (s) => {
      if (gen !== loadGen) return;
      job = ctx.jobs?.add({ title: `Load ${openName(log)}`, kind: 'load', step: 'reading the rest of the log…' }) || null;
      setStatus(`Loading the rest of ${openName(log)}…`);
      el.classList.remove('loading');
      show(s, true).catch(() => {});
    };
    const loadProgress = (f) => {
      if (gen !== loadGen || !job) return;
      ctx.jobs.update(job.id, { progress: f });
      setStatus(`Loading the rest of ${openName(log)}… ${Math.round(f * 100)} %`);
    };
    try {
      await unitsReady;
      const stale = () => gen !== loadGen;
      const s = log.file ? await source.loadFile(log.file, progress, stale)
        : await source.load(log.ds, log.n, { firstGroups, onPartial: partial, onProgress: loadProgress, stale });
      if (stale()) throw new Error('replaced by a newer load'); // its job goes quietly (below)
      bar.el.hidden = true;
      if (job) ctx.jobs.finish(job.id, { message: 'loaded' });
      await show(s, false);
      if (gen !== loadGen) return;
      setStatus('');
    } catch (e) {
      if (gen !== loadGen) { // replaced by a newer load: not a failure the user has to see
        if (job) { ctx.jobs.finish(job.id); ctx.jobs.dismiss(job.id); }
        return;
      }
      if (job) ctx.jobs.fail(job.id, e.message);
      stack.held = null;
      bar.el.hidden = true;
      structure = {};
      tree.setStructure(structure);
      // A file's failure has its own card in place of the charts; a log's is told in the header.
      if (log.file) {
        setStatus('');
        showFailure(log, e.message);
      } else {
        setStatus(`Could not load ${openName(log)}: ${e.message}`, 'bad');
      }
    } finally {
      if (gen === loadGen) el.classList.remove('loading');
    }
  }

  // Opens the log; the same log again is loaded again (it may have been processed meanwhile).
  function open(ds, n) {
    if (view.log && view.log.ds === ds && view.log.n === n) loadLog({ again: true });
    view.setLog(ds, n);
    view.flush();
  }

  function writeAddress() {
    if (!view.log) return;
    const q = view.toQuery();
    const url = `${location.pathname}${q ? `?${q}` : ''}${location.hash}`;
    if (url !== `${location.pathname}${location.search}${location.hash}`) history.replaceState(null, '', url);
  }

  view.subscribe((tags) => {
    const all = tags.has('all');
    if (all || tags.has('log')) {
      empty.hidden = !!view.log;
      body.hidden = !view.log;
      failed.hidden = true;
      renderPicker();
      renderCrumb();
      laps = [];
      renderLaps();
      loadLog();
    }
    if (all || tags.has('log') || tags.has('charts')) stack.sync();
    if (all || tags.has('window') || tags.has('extent')) {
      stack.windowChanged();
      renderStats();
    }
    if (all || tags.has('lap')) {
      renderLaps();
      const l = laps.find((x) => x.lap === view.lap);
      map.drawTrack(l ? [l.t_start, l.t_end] : null);
    }
    if (all || tags.has('cursor')) {
      map.setCursor(view.cursor);
      if (view.cursorSource !== 'chart') stack.placeCursor();
    }
    if (all || tags.has('log') || tags.has('charts') || tags.has('window')) writeAddress();
  });
  // Analysis widgets follow the window, the cursor, the pins and the charted traces.
  view.subscribe((tags) => {
    const all = tags.has('all');
    if (all || tags.has('log')) view.setPins(null, null);
    if (all || tags.has('window') || tags.has('extent')) {
      colour.draw();
      xy.schedule();
      pair.drawMarks();
    }
    if (all || tags.has('pins') || tags.has('charts')) pair.update();
    if (all || tags.has('cursor')) xy.cursorChanged();
  });
  model.subscribe((t) => { if (t.has('list')) renderPicker(); });
  // A new connection has a new, empty logdata service: load the log into it again.
  bridge.onStatus((st) => {
    if (st !== 'connected') return;
    connection += 1;
    view.flush(); // a log set just now (address restored) resets the view before it loads
    loadLog();
  });
  // Units and theme: charts are made again, the map takes the theme's colours.
  prefs.subscribe(() => {
    if (!view.log) return;
    stack.refreshAll();
    requestAnimationFrame(() => { map.restyle(); colour.trackChanged(); xy.query(); pair.update(); });
  });

  // The address may hold a view to restore (a reload or a bookmark); charts are made once the
  // units are known.
  empty.hidden = false;
  body.hidden = true;
  const restore = location.search;
  unitsReady.then(() => { if (!view.log) view.fromQuery(restore); });

  return {
    el,
    open,
    crumb: () => crumbParts('.crumb'),
    show: () => { writeAddress(); requestAnimationFrame(() => { stack.resize(); map.resize(); }); },
    focusFilter: () => tree.focusSearch(),
    key: (ev) => {
      if (replay.key(ev)) return;
      if (ev.key === '0' && view.log) { ev.preventDefault(); stack.wholeWindow(); }
      if (ev.key === 'Escape' && view.cursor !== null) view.setCursor(null, 'key');
      if (ev.key === 'Escape') view.setPins(null, null);
    },
    // For the browser test and the figures script.
    probe: { view, source, stack, map, analysis, colour, pair, xy, replay, get loads() { return loadGen; } },
  };
}
