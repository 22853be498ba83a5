// The lap comparison: the laps of a log (or of every log of a day) side by side. A lap bar
// (times, fastest starred, theoretical best from the best sectors), overlay charts of the
// chosen laps on their own time or on the distance along the reference lap (key D), the
// delta-time of every lap against the reference, the laps on the map in their colours, one
// cursor for all, and "where you lost time": the three stretches where the focus lap loses most
// against the reference, each a click away. Everything renders from one view state
// (state/compare_view.js).
import { h, fill } from '../widgets/dom.js';
import { logName, NONE } from '../state/format.js';
import { CompareView, fastest, theoreticalBest, lossSegments, REF_DASH } from '../state/compare_view.js';
import { CompareSource } from '../net/compare_source.js';
import { unitsReady, display } from '../state/units.js';
import { prefs } from '../state/prefs.js';
import { LapCharts, signedSeconds, GAIN, LOSS } from '../widgets/lap_charts.js';
import { LapMap } from '../widgets/lap_map.js';
import { lapTime } from './logdata.js';

const DEFAULT_CHANNELS = [{ group: 'GPS_Speed', trace: 'Velocity' }];
const MAP_POINTS = 800;
const FIRST_STEP_M = 5; // delta grid before the lap length is known
const LOSS_MARGIN = 0.25; // a loss is shown with a quarter of its length on either side
const REQUERY_MS = 150;

const dashCss = (dash) => (dash && dash.length ? `repeating-linear-gradient(90deg, var(--c) 0 ${dash[0]}px, transparent ${dash[0]}px ${dash[0] + (dash[1] || 0)}px)` : 'var(--c)');
const metres = (v) => `${new Intl.NumberFormat(undefined, { maximumFractionDigits: 0 }).format(v)} m`;

export function createCompareView(ctx) {
  const { model, bridge } = ctx;
  const view = new CompareView();
  const source = new CompareSource(bridge);
  let channels = DEFAULT_CHANNELS.map((c, i) => ({ ...c, id: i + 1 }));
  let nextChannel = channels.length + 1;
  let structure = {};
  let length = null; // reference lap length in metres
  let full = null; // whole-lap delta of every held lap: { distance, refTime, laps }
  let losses = [];
  let loadGen = 0;
  let dataGen = 0;
  let timer = null;
  let wanted = null; // lap keys to choose once the laps are in
  let wantedRef = null; // and the reference lap
  let wantedAxis = null; // and the axis and window, from the page address
  let restore = null; // the comparison the page address names, until it is opened
  let connection = 0; // counts the connections made; each has its own, empty multi-logdata service
  let loadedOn = -1; // the connection the last lap load went over

  // --- header ----------------------------------------------------------------------------------
  const picker = h('select.input.cmp-picker', { 'aria-label': 'Log or day to compare' });
  picker.addEventListener('change', () => {
    if (!picker.value) return;
    const v = JSON.parse(picker.value);
    open(v.ds, v.all ? null : v.n);
  });
  const axisBtns = ['time', 'distance'].map((a) => h('button.seg-btn', {
    type: 'button', dataset: { axis: a }, 'aria-pressed': 'false', title: 'Time since the lap start or distance along the reference lap (D)',
    onclick: () => view.setAxis(a),
  }, a === 'time' ? 'Time' : 'Distance'));
  const axisBar = h('div.seg.cmp-axis', { role: 'group', 'aria-label': 'x axis' }, h('span.seg-label', 'X axis'), axisBtns);
  const status = h('p.ld-status.cmp-status', { role: 'status' });
  const head = h('header.ld-head.cmp-head', h('h1.view-title.cmp-title', 'Compare laps'), picker, axisBar, status);

  const lapsBar = h('div.cmp-laps', { role: 'group', 'aria-label': 'Laps to overlay' });
  const refPick = h('select.input.cmp-ref', { 'aria-label': 'Reference lap' });
  refPick.addEventListener('change', () => view.setReference(refPick.value));
  const tbBox = h('span.cmp-tb');
  const lapsRow = h('div.cmp-laps-row', lapsBar, h('label.cmp-ref-label', 'Reference ', refPick), tbBox);

  // --- body --------------------------------------------------------------------------------------
  const charts = new LapCharts({ view });
  charts.extentOf = () => extent();
  charts.onRemove = (id) => {
    channels = channels.filter((c) => c.id !== id);
    syncCharts();
  };
  const addPick = h('select.input.cmp-add', { 'aria-label': 'Add a chart of a channel' });
  addPick.addEventListener('change', () => {
    if (!addPick.value) return;
    const [group, trace] = JSON.parse(addPick.value);
    if (!channels.some((c) => c.group === group && c.trace === trace)) channels.push({ group, trace, id: nextChannel++ });
    addPick.value = '';
    syncCharts();
  });
  const chartsCol = h('div.cmp-main', h('div.cmp-tools', addPick), charts.el);
  const map = new LapMap({ onPick: (x) => view.setCursor(x, 'map') });
  const lossTitle = h('h2.stats-title');
  const lossList = h('ol.cmp-loss-list');
  const lossBox = h('section.stats-box.cmp-losses', { 'aria-label': 'Where you lost time' }, lossTitle, lossList);
  const right = h('div.ld-right', map.el, lossBox);
  const body = h('div.cmp-body', chartsCol, right);
  const empty = h('section.empty-card.cmp-empty',
    h('h2', 'No laps to compare'),
    h('p', 'Choose a log with laps above, or use "Compare laps" in the laps bar of the Logdata view.'));
  const el = h('section.view-compare', head, lapsRow, body, empty);

  // --- helpers -----------------------------------------------------------------------------------
  const refLap = () => view.lapOf(view.ref);
  const multiLog = () => view.logs.length > 1;
  const lapLabel = (l) => (multiLog() ? `${l.lap} · #${l.n}` : String(l.lap));

  function extent() {
    if (view.axis === 'distance') return length ? [0, length] : null;
    const times = view.chosenLaps().map((l) => l.time);
    return times.length ? [0, Math.max(...times)] : null;
  }

  function setStatus(text, kind = '') {
    status.textContent = text;
    status.className = `ld-status cmp-status ${kind}`;
  }

  function renderPicker() {
    const opts = [h('option', { value: '' }, 'Choose a log…')];
    for (const ds of model.dayOrder || []) {
      const nums = model.days.get(ds) || [];
      if (!nums.length) continue;
      opts.push(h('optgroup', { label: ds },
        nums.length > 1 ? h('option', { value: JSON.stringify({ ds, all: true }) }, `${ds} · all ${nums.length} logs`) : null,
        nums.map((n) => h('option', { value: JSON.stringify({ ds, n }) }, `${ds} · ${logName(n)}`))));
    }
    fill(picker, opts);
    const logs = view.logs;
    if (!logs.length) picker.value = '';
    else if (logs.length > 1) picker.value = JSON.stringify({ ds: logs[0].ds, all: true });
    else picker.value = JSON.stringify({ ds: logs[0].ds, n: logs[0].n });
  }

  function renderAxis() {
    for (const b of axisBtns) b.setAttribute('aria-pressed', b.dataset.axis === view.axis ? 'true' : 'false');
  }

  function renderLaps() {
    const best = fastest(view.laps);
    fill(lapsBar, view.laps.map((l) => {
      const on = view.chosen.includes(l.key);
      const isRef = l.key === view.ref;
      const sw = h('span.cmp-swatch', { 'aria-hidden': 'true', style: `--c:${isRef ? 'var(--text)' : l.color};background:${dashCss(isRef ? REF_DASH : l.dash)}` });
      const b = h('button.lap-btn.cmp-lap', {
        type: 'button', 'aria-pressed': on ? 'true' : 'false', dataset: { key: l.key },
        title: `Lap ${l.lap} of ${l.ds} #${l.n}: ${lapTime(l.time)}${l === best ? ' (fastest)' : ''}${isRef ? ' – reference' : ''}. Click to ${on ? 'hide' : 'overlay'} it; Shift+click makes it the reference.`,
      }, sw, l === best ? h('span.lap-best', { 'aria-label': 'fastest' }, '★') : null, h('span.lap-num', lapLabel(l)),
      h('span.lap-time', lapTime(l.time)), isRef ? h('span.cmp-ref-badge', 'ref') : null);
      b.addEventListener('click', (ev) => {
        if (ev.shiftKey) view.setReference(l.key);
        else {
          view.toggle(l.key);
          if (view.chosen.includes(l.key) && l.key !== view.ref) view.setFocus(l.key);
        }
      });
      return b;
    }));
    fill(refPick, view.laps.map((l) => h('option', { value: l.key }, `${lapLabel(l)} · ${lapTime(l.time)}`)));
    refPick.value = view.ref || '';
    renderTheoreticalBest();
  }

  function ownTimes() {
    if (!full || !full.refTime.length) return null;
    const m = new Map();
    for (const l of view.laps) {
      const d = full.laps[l.held]?.delta;
      if (!d) continue;
      m.set(l.key, Float64Array.from(full.refTime, (t, g) => t + d[g]));
    }
    return m;
  }

  function renderTheoreticalBest() {
    const tb = theoreticalBest(view.laps, ownTimes());
    const best = fastest(view.laps);
    fill(tbBox, tb ? [h('span.cmp-tb-label', 'Theoretical best '), h('strong', lapTime(tb.time)),
      best ? h('span.cmp-tb-gap', ` (${signedSeconds(tb.time - best.time)} vs ★)`) : null] : null);
    tbBox.title = tb ? (tb.source === 'splits'
      ? `Best time of each of the ${tb.sectors} sectors between the track's split points, summed`
      : `Best time of each of ${tb.sectors} equal stretches of the lap, summed (the track has no split points)`) : '';
  }

  function renderLosses() {
    const focus = view.focusLap();
    const ref = refLap();
    losses = [];
    if (focus && ref && full && full.laps[focus.held]) losses = lossSegments(full.distance, full.laps[focus.held].delta, 3);
    lossTitle.textContent = focus && ref ? `Where lap ${lapLabel(focus)} lost time vs ${lapLabel(ref)}` : 'Where you lost time';
    if (!focus || !ref) {
      fill(lossList, h('li.stats-empty', 'Overlay a second lap to see where it loses time against the reference.'));
      return;
    }
    if (!losses.length) {
      fill(lossList, h('li.stats-empty', full ? 'No stretch where this lap loses time.' : NONE));
      return;
    }
    fill(lossList, losses.map((s, i) => h('li', h('button.cmp-loss', {
      type: 'button', dataset: { from: String(s.from), to: String(s.to) },
      title: 'Zoom all charts to this stretch (distance axis)',
      onclick: () => zoomTo(s),
    }, h('span.cmp-loss-rank', String(i + 1)), h('span.cmp-loss-where', `${metres(s.from)} – ${metres(s.to)}`),
    h('span.cmp-loss-gain', { style: `color:${LOSS_TEXT()}` }, signedSeconds(s.gain))))));
  }
  const LOSS_TEXT = () => (document.documentElement.dataset.theme === 'dark' ? LOSS : '#9a4a00');

  function zoomTo(s) {
    const pad = Math.max(20, (s.to - s.from) * LOSS_MARGIN);
    view.setAxis('distance');
    view.setWindow([Math.max(0, s.from - pad), Math.min(length || Infinity, s.to + pad)]);
  }

  function chartDefs() {
    const defs = channels.map((c) => {
      const u = display(c.trace);
      return { id: c.id, title: `${c.trace}${u.unit ? ` ${u.unit}` : ''}`, unit: u.unit, digits: u.digits, scale: u.scale, channel: c };
    });
    defs.push({ id: 'delta', title: `Δt vs reference${refLap() ? ` (lap ${lapLabel(refLap())})` : ''}`, unit: 's', digits: 3, delta: true });
    return defs;
  }

  function syncCharts() {
    writeAddress();
    const fresh = charts.sync(chartDefs());
    const d = charts.get('delta');
    if (d) d.title.textContent = chartDefs().at(-1).title;
    if (fresh.length) requestData({ only: fresh.map((c) => c.def.id) });
  }

  function renderAddPick() {
    const opts = [h('option', { value: '' }, '+ Add a chart…')];
    for (const [g, traces] of Object.entries(structure)) {
      opts.push(h('optgroup', { label: g }, traces.filter((t) => t !== 'Time').map((t) => h('option', { value: JSON.stringify([g, t]) }, t))));
    }
    fill(addPick, opts);
    addPick.value = '';
  }

  // --- data --------------------------------------------------------------------------------------
  function seriesOf(answers, transform = null) {
    const refKey = view.ref;
    const focus = view.focusLap();
    return view.chosenLaps().map((l) => {
      const a = answers[l.held] || { x: new Float64Array(0), y: new Float64Array(0) };
      const t = transform ? transform(a, l) : a;
      return { key: l.key, label: `Lap ${lapLabel(l)}`, color: l.color, dash: l.dash, ref: l.key === refKey, focus: focus && l.key === focus.key, x: t.x, y: t.y };
    });
  }

  async function fetchFull(budget) {
    const ref = refLap();
    if (!ref) return null;
    let step = length ? Math.max(0.25, length / budget) : FIRST_STEP_M;
    let d = await source.delta(ref.held, step);
    length = d.length;
    if (length / step > budget * 1.05) {
      step = Math.max(0.25, length / budget);
      d = await source.delta(ref.held, step);
    }
    return d;
  }

  // Asks for the data of the charts (only: ids of the charts to ask, default all), the delta and
  // the map; answers of an older state are dropped.
  async function requestData({ only = null, map: withMap = false, whole = false } = {}) {
    if (!view.laps.length || !view.ref) return;
    const gen = ++dataGen;
    const ref = refLap();
    const axis = view.axis;
    const w = view.window;
    const defs = chartDefs().filter((s) => !only || only.includes(s.id));
    try {
      const deltaChart = charts.get('delta');
      const budget = deltaChart ? deltaChart.budget() : 800;
      if (whole || !full) {
        full = await fetchFull(budget);
        if (gen !== dataGen) return;
        renderTheoreticalBest();
        renderLosses();
      }
      const jobs = defs.map(async (def) => {
        const chart = charts.get(def.id);
        if (!chart) return;
        chart.setLoading(true);
        try {
          let series;
          if (def.delta) series = await deltaSeries(axis, w, chart.budget());
          else {
            const answers = await source.plot(def.channel, axis, w, chart.budget(), ref.held);
            series = seriesOf(answers, def.scale !== 1 ? (a) => ({ x: a.x, y: Float64Array.from(a.y, (v) => v * def.scale) }) : null);
          }
          if (gen !== dataGen || !charts.get(def.id)) return;
          chart.setSeries(series);
        } finally {
          if (gen === dataGen) chart.setLoading(false);
        }
      });
      if (withMap) jobs.push(source.positions(axis, MAP_POINTS, ref.held).then((pos) => {
        if (gen !== dataGen) return;
        map.setLaps(view.chosenLaps().map((l) => ({ key: l.key, color: l.color, dash: l.dash, ref: l.key === view.ref, ...(pos[l.held] || { x: [], lat: [], lon: [] }) })));
        map.setWindow(view.window);
        map.setCursor(view.cursor);
      }));
      await Promise.all(jobs);
      if (gen === dataGen) setStatus('');
    } catch (e) {
      if (gen === dataGen) setStatus(`Could not load the lap data: ${e.message}`, 'bad');
    }
  }

  // Delta series: on the distance (windowed deltas start at zero at the window's start), or on
  // each lap's own time (the reference time plus the lap's delta) for the time axis.
  async function deltaSeries(axis, w, budget) {
    if (axis === 'distance') {
      if (!w) return seriesOf(full.laps.map((l) => ({ x: full.distance, y: l.delta })));
      const step = Math.max(0.05, (w[1] - w[0]) / budget);
      const d = await source.delta(refLap().held, step, w);
      return seriesOf(d.laps.map((l) => ({ x: d.distance, y: l.delta })));
    }
    return seriesOf(full.laps.map((l) => ({ x: Float64Array.from(full.refTime, (t, g) => t + l.delta[g]), y: l.delta })), (a) => {
      // Own times are ascending except where a lap has no data (NaN); those points are dropped.
      const keep = [];
      for (let i = 0; i < a.x.length; i++) if (Number.isFinite(a.x[i]) && (!keep.length || a.x[i] > a.x[keep.at(-1)])) keep.push(i);
      return { x: Float64Array.from(keep, (i) => a.x[i]), y: Float64Array.from(keep, (i) => a.y[i]) };
    });
  }

  // Opens the laps of log n of day ds (n null: of every log of the day); `lapNumbers` are
  // chosen in the overlay when given (else the fastest three).
  async function open(ds, n, lapNumbers = null) {
    const nums = n === null || n === undefined ? (model.days.get(ds) || []) : [n];
    const logs = nums.map((x) => ({ ds, n: x }));
    wanted = lapNumbers && logs.length === 1 ? lapNumbers.map((k) => `${ds}.${logs[0].n}.${k}`) : null;
    wantedRef = null;
    wantedAxis = null;
    restore = null;
    view.setLogs(logs);
    view.flush();
  }

  async function loadLaps() {
    const gen = ++loadGen;
    full = null;
    length = null;
    losses = [];
    if (!view.logs.length || !bridge.connected) return;
    loadedOn = connection;
    el.classList.add('loading');
    try {
      await unitsReady;
      const laps = await source.load(view.logs, (t) => { if (gen === loadGen) setStatus(t); }, () => gen !== loadGen);
      if (gen !== loadGen) return;
      if (!laps.length) {
        setStatus(`No laps found in ${view.logs.length > 1 ? `the logs of ${view.logs[0].ds}` : `${view.logs[0].ds} #${view.logs[0].n}`}`, 'bad');
        view.setLaps([]);
        return;
      }
      const s = await bridge.request('logdata_multi', 'list_logfile_data', {});
      if (gen !== loadGen) return;
      structure = s.content && typeof s.content === 'object' ? s.content : {};
      renderAddPick();
      setStatus('');
      view.setLaps(laps, wanted, wantedRef);
      if (wantedAxis) {
        view.setAxis(wantedAxis.axis);
        view.setWindow(wantedAxis.window);
      }
      wanted = null;
      wantedRef = null;
      wantedAxis = null;
    } catch (e) {
      if (gen === loadGen) setStatus(`Could not load the laps: ${e.message}`, 'bad');
    } finally {
      if (gen === loadGen) el.classList.remove('loading');
    }
  }

  view.subscribe((tags) => {
    const all = tags.has('all');
    if (all || tags.has('logs')) {
      renderPicker();
      renderLaps();
      loadLaps();
      ctx.crumbChanged?.();
    }
    const hasLaps = view.laps.length > 0;
    empty.hidden = hasLaps || (view.logs.length > 0 && !status.classList.contains('bad'));
    body.hidden = !hasLaps;
    lapsRow.hidden = !hasLaps;
    if (all || tags.has('axis')) renderAxis();
    if (all || tags.has('laps') || tags.has('chosen') || tags.has('ref') || tags.has('focus')) {
      renderLaps();
      syncCharts();
    }
    if (!hasLaps) return;
    if (tags.has('laps') || tags.has('ref')) {
      full = null;
      requestData({ map: true, whole: true });
    } else if (tags.has('axis')) {
      charts.remakeAll();
      requestData({ map: true });
    } else if (tags.has('chosen')) {
      renderLosses();
      requestData({ map: true });
    } else if (tags.has('focus')) {
      renderLosses();
      requestData({ only: ['delta'] });
    } else if (tags.has('window')) {
      charts.windowChanged();
      map.setWindow(view.window);
      clearTimeout(timer);
      timer = setTimeout(() => requestData(), REQUERY_MS);
    }
    if (all || tags.has('cursor')) {
      map.setCursor(view.cursor);
      if (view.cursorSource !== 'chart') charts.placeCursor();
    }
    if (['all', 'logs', 'laps', 'chosen', 'ref', 'axis', 'window'].some((t) => tags.has(t))) writeAddress();
  });
  model.subscribe((t) => {
    if (!t.has('list')) return;
    renderPicker();
    if (restore && model.days.has(restore.ds)) openRestored();
  });
  // A new connection has a new, empty multi-logdata service: load the laps into it again.
  bridge.onStatus((st) => {
    if (st !== 'connected') return;
    connection += 1;
    view.flush(); // logs set just now (address restored) load over this connection first
    if (!view.logs.length || loadedOn === connection) return;
    source.ready = false;
    if (view.laps.length) {
      wanted = view.chosen.slice();
      wantedRef = view.ref;
      wantedAxis = { axis: view.axis, window: view.window };
    }
    loadLaps();
  });

  // --- page address: the logs, laps, reference, axis, window and charts, so that a reload or a
  // bookmark shows the same comparison. Lap keys are "log.lap" there (the day is named once).
  function writeAddress() {
    if (!view.logs.length || ctx.view !== 'view_lapdata_multi') return;
    const { ds } = view.logs[0];
    const short = (key) => key.slice(ds.length + 1);
    const q = new URLSearchParams();
    q.set('laps', view.logs.length > 1 ? ds : `${ds}.${view.logs[0].n}`);
    if (view.chosen.length) q.set('sel', view.chosen.map(short).join(','));
    if (view.ref) q.set('ref', short(view.ref));
    if (view.axis !== 'time') q.set('x', view.axis);
    if (view.window) q.set('win', `${view.window[0]}~${view.window[1]}`);
    const ch = channels.map((c) => `${c.group}/${c.trace}`).join(',');
    if (ch !== DEFAULT_CHANNELS.map((c) => `${c.group}/${c.trace}`).join(',')) q.set('ch', ch);
    const url = `${location.pathname}?${q}${location.hash}`;
    if (url !== `${location.pathname}${location.search}${location.hash}`) history.replaceState(null, '', url);
  }

  function readAddress(search) {
    const q = new URLSearchParams(search);
    const m = /^(.+?)(?:\.(\d+))?$/.exec(q.get('laps') || '');
    if (!m || !/^\d{4}-\d{2}-\d{2}/.test(m[1])) return null;
    const ds = m[1];
    const long = (k) => (/^\d+\.\d+$/.test(k) ? `${ds}.${k}` : null);
    const win = /^(-?[\d.e+-]+)~(-?[\d.e+-]+)$/.exec(q.get('win') || '');
    const ch = (q.get('ch') || '').split(',').map((s) => {
      const i = s.indexOf('/');
      return i > 0 && i < s.length - 1 ? { group: s.slice(0, i), trace: s.slice(i + 1) } : null;
    }).filter(Boolean);
    return {
      ds,
      n: m[2] !== undefined ? Number(m[2]) : null,
      sel: (q.get('sel') || '').split(',').map(long).filter(Boolean),
      ref: long(q.get('ref') || ''),
      axis: q.get('x') === 'distance' ? 'distance' : 'time',
      window: win ? [Number(win[1]), Number(win[2])] : null,
      channels: ch,
    };
  }

  // Opens the comparison the address names; all logs of a day wait for the day's log list.
  function openRestored() {
    const r = restore;
    if (!r) return; // opened already (the log list and the units both ask)
    restore = null;
    if (r.channels.length) {
      channels = r.channels.map((c, i) => ({ ...c, id: i + 1 }));
      nextChannel = channels.length + 1;
    }
    const nums = r.n === null ? (model.days.get(r.ds) || []) : [r.n];
    view.setLogs(nums.map((n) => ({ ds: r.ds, n })));
    wanted = r.sel.length ? r.sel : null;
    wantedRef = r.ref;
    wantedAxis = { axis: r.axis, window: r.window };
    view.flush();
  }
  restore = readAddress(location.search);
  if (restore && (restore.n !== null || model.days.has(restore.ds))) unitsReady.then(openRestored);
  prefs.subscribe(() => {
    if (!view.laps.length) return;
    charts.remakeAll();
    renderLosses();
    requestAnimationFrame(() => map.restyle());
  });

  renderPicker();
  renderAxis();
  body.hidden = true;
  lapsRow.hidden = true;

  return {
    el,
    open,
    crumb: () => (view.logs.length ? [h('span.crumb', view.logs[0].ds), h('span.crumb-sep', { 'aria-hidden': 'true' }, '›'),
      h('span.crumb.crumb-log', view.logs.length > 1 ? `all ${view.logs.length} logs · laps` : `${logName(view.logs[0].n)} · laps`)] : null),
    show: () => { writeAddress(); requestAnimationFrame(() => { charts.resize(); map.resize(); }); },
    key: (ev) => {
      if (!view.laps.length) return;
      if (ev.key === 'd' || ev.key === 'D') { ev.preventDefault(); view.setAxis(view.axis === 'time' ? 'distance' : 'time'); }
      if (ev.key === '0') { ev.preventDefault(); view.setWindow(null); }
      if ((ev.key === 'r' || ev.key === 'R') && view.focusLap()) { ev.preventDefault(); view.setReference(view.focusLap().key); }
      if (ev.key === 'Escape' && view.cursor !== null) view.setCursor(null, 'key');
    },
    // For the browser test.
    probe: { view, source, charts, map, losses: () => losses, full: () => full },
  };
}
