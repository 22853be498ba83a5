// Replay of the Logdata view: the cursor runs through the log in real time (1×) or four times
// faster (4×); charts, legends and the map marker follow it through the view state. When it
// leaves a zoomed window the window pages on, keeping its span; it stops at the end of the log.
// Space plays and pauses, Shift+Space switches the speed.
import { h } from '../widgets/dom.js';
import { addShortcuts } from '../widgets/shortcut_sheet.js';

export const SPEEDS = [1, 4];

addShortcuts('Logdata', [
  ['drag · wheel', 'charts: zoom box · zoom about the pointer'],
  ['Shift+wheel · Alt+drag', 'charts: pan'],
  ['double-click · 0', 'charts: whole log (whole lap when one is selected)'],
  ['← · →', 'focused chart: cursor one point back / on (Shift: ten)'],
  ['Space', 'replay: the cursor runs through the log · pause'],
  ['Shift+Space', 'replay speed 1× ↔ 4×'],
  ['Esc', 'clear the cursor and the pins A · B'],
]);

// Where the cursor is after dt seconds of play at speed, and the window to show then
// (pure, for the browser test): { t, window, end } with end true once the log's end is reached.
export function replayStep({ t, window, extent }, dt, speed) {
  const [e0, e1] = extent;
  let next = t + dt * speed;
  let w = window;
  if (next >= e1) return { t: e1, window: w, end: true };
  if (w && next > w[1]) {
    const span = w[1] - w[0];
    const start = Math.min(next, e1 - span);
    w = [start, start + span];
  }
  next = Math.max(next, e0);
  return { t: next, window: w, end: false };
}

export function createReplay({ view }) {
  let speed = SPEEDS[0];
  let playing = false;
  let frame = 0;
  let last = 0;

  const playBtn = h('button.btn.btn-small.ld-replay', { type: 'button', 'aria-pressed': 'false' });
  const speedBtn = h('button.btn.btn-small.ld-replay-speed', { type: 'button', title: 'Replay speed (Shift+Space)' });
  const el = h('div.ld-replay-box', { role: 'group', 'aria-label': 'Replay' }, playBtn, speedBtn);

  function render() {
    playBtn.textContent = playing ? '❚❚ Pause' : '▶ Replay';
    playBtn.title = playing ? 'Pause the replay (Space)' : 'Run the cursor through the log (Space)';
    playBtn.setAttribute('aria-pressed', playing ? 'true' : 'false');
    playBtn.disabled = !view.extent;
    speedBtn.textContent = `${speed}×`;
    speedBtn.setAttribute('aria-label', `Replay speed ${speed} times`);
  }

  function tick(now) {
    if (!playing) return;
    const dt = Math.min(0.25, (now - last) / 1000); // a hidden tab does not jump ahead
    last = now;
    const s = replayStep({ t: view.cursor, window: view.window, extent: view.extent }, dt, speed);
    if (s.window !== view.window) view.setWindow(s.window);
    view.setCursor(s.t, 'replay');
    if (s.end) stop();
    else frame = requestAnimationFrame(tick);
  }

  function play() {
    if (playing || !view.extent) return;
    const w = view.shown();
    // From the cursor when it is in sight, else from the start of what is shown.
    if (!Number.isFinite(view.cursor) || view.cursor < w[0] || view.cursor >= w[1] || view.cursor >= view.extent[1]) {
      view.setCursor(w[0], 'replay');
    }
    playing = true;
    last = performance.now();
    frame = requestAnimationFrame(tick);
    render();
  }

  function stop() {
    playing = false;
    cancelAnimationFrame(frame);
    render();
  }

  function toggleSpeed() {
    speed = SPEEDS[(SPEEDS.indexOf(speed) + 1) % SPEEDS.length];
    render();
  }

  playBtn.addEventListener('click', () => (playing ? stop() : play()));
  speedBtn.addEventListener('click', toggleSpeed);
  view.subscribe((tags) => {
    if (tags.has('log') || tags.has('all')) stop();
    if (tags.has('extent') || tags.has('all')) render();
  });
  render();

  return {
    el,
    get playing() { return playing; },
    get speed() { return speed; },
    play,
    stop,
    // Space and Shift+Space; true when the key was taken.
    key(ev) {
      if (ev.key !== ' ' || !view.log) return false;
      ev.preventDefault();
      if (ev.shiftKey) toggleSpeed();
      else if (playing) stop();
      else play();
      return true;
    },
  };
}
