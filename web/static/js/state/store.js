// A tiny observable: listeners run once per animation frame after one or more changes, with
// the set of change tags since the last run, so bursts of updates cost one render.
export class Observable {
  constructor() {
    this._listeners = new Set();
    this._tags = new Set();
    this._scheduled = false;
  }

  subscribe(fn) {
    this._listeners.add(fn);
    return () => this._listeners.delete(fn);
  }

  changed(tag = 'all') {
    this._tags.add(tag);
    if (this._scheduled) return;
    this._scheduled = true;
    requestAnimationFrame(() => this.flush());
  }

  // Runs the listeners now (also used where a caller needs the DOM current at once).
  flush() {
    this._scheduled = false;
    if (!this._tags.size) return;
    const tags = this._tags;
    this._tags = new Set();
    for (const fn of [...this._listeners]) fn(tags);
  }
}
