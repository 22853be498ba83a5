// What the page knows about the logfiles root: days and their log numbers, the info record and
// notes of each log asked so far, the selection, the expanded days and the filter text.
// Info records and notes are fetched lazily (only for rows someone looks at), at most two at a
// time, the selected log first.
import { Observable } from './store.js';
import { sortDatestrings } from './files.js';
import { logName } from './format.js';

const INFO_PARALLEL = 2;
export const logKey = (ds, n) => `${ds}#${n}`;
// A day's note has the key "ds#" (no number), so no day name can meet a log's key.
const noteKey = (ds, n) => `${ds}#${n === null ? '' : n}`;

export class LogfilesModel extends Observable {
  constructor(bridge) {
    super();
    this.bridge = bridge;
    this.loaded = false;
    this.loading = false;
    this.error = null;
    this.days = new Map(); // datestring -> sorted log numbers
    this.dayOrder = [];
    this.infos = new Map(); // "ds#n" -> info record | { error }
    this.notes = new Map(); // noteKey(ds, n) -> text (n null: the day's note)
    this.expanded = new Set();
    this.selection = null; // { ds, n } with n null for a day
    this.filter = '';
    this.lastListAnswerAt = 0; // performance.now() when the last list arrived (for the render figure)
    this._queue = [];
    this._inflight = new Set();
    this._noteInflight = new Set();
  }

  async load({ selectFirst = false } = {}) {
    this.loading = true;
    this.changed('list');
    try {
      const r = await this.bridge.request('logfiles', 'list_files', { do_reload: true });
      this.lastListAnswerAt = performance.now();
      this.setDays(r.content || {});
      this.error = null;
      if (selectFirst || (!this.loaded && !this.selection)) this.selectDefault();
      this.loaded = true;
    } catch (e) {
      this.error = e.message;
    } finally {
      this.loading = false;
      this.changed('list');
      // Drawn at once rather than on the next frame, which may come late while the page starts.
      this.flush();
    }
  }

  setDays(map) {
    const days = new Map();
    for (const [ds, nums] of Object.entries(map)) {
      const list = Array.isArray(nums) ? nums.filter((n) => Number.isInteger(n) && n >= 0) : [];
      days.set(ds, [...new Set(list)].sort((a, b) => a - b));
    }
    this.days = days;
    this.dayOrder = sortDatestrings([...days.keys()]);
    for (const ds of [...this.expanded]) if (!days.has(ds)) this.expanded.delete(ds);
    // Forget records and notes of logs and days that are gone (a day made again under the same
    // name must not show them).
    const gone = (key) => {
      const [ds, n] = splitKey(key);
      return !days.has(ds) || (n !== null && !days.get(ds).includes(n));
    };
    for (const key of [...this.infos.keys()]) if (gone(key)) this.infos.delete(key);
    for (const key of [...this.notes.keys()]) if (gone(key)) this.notes.delete(key);
    if (this.selection && !this.exists(this.selection.ds, this.selection.n)) {
      this.selection = days.has(this.selection.ds) ? { ds: this.selection.ds, n: null } : null;
    }
    this.changed('list');
  }

  exists(ds, n = null) {
    const nums = this.days.get(ds);
    return !!nums && (n === null || nums.includes(n));
  }

  // The newest day, expanded, with its first log selected.
  selectDefault(ds = this.dayOrder[0]) {
    if (!ds || !this.days.has(ds)) return;
    this.expanded.add(ds);
    const first = this.days.get(ds)[0];
    this.select(ds, first ?? null);
  }

  select(ds, n = null) {
    this.selection = ds ? { ds, n } : null;
    if (ds && n !== null) {
      this.ensureInfo(ds, n, true);
      this.ensureNote(ds, n);
    } else if (ds) {
      this.ensureNote(ds, null);
      for (const num of this.days.get(ds) || []) this.ensureInfo(ds, num);
    }
    this.changed('selection');
  }

  toggle(ds, open = !this.expanded.has(ds)) {
    if (open) this.expanded.add(ds);
    else this.expanded.delete(ds);
    this.changed('list');
  }

  setFilter(text) {
    this.filter = text;
    this.changed('list');
  }

  description(ds, n) {
    const note = this.notes.get(noteKey(ds, n));
    if (note && note.trim()) return note.trim().split('\n')[0];
    const info = this.infos.get(logKey(ds, n));
    const c = info && info.process_param && info.process_param.comment;
    return typeof c === 'string' && c.trim() ? c.trim().split('\n')[0] : '';
  }

  // The visible rows of the tree: days, and the logs of expanded days (or of every day with a
  // match while a filter is set).
  rows() {
    const out = [];
    const f = this.filter.trim().toLowerCase();
    for (const ds of this.dayOrder) {
      const nums = this.days.get(ds);
      if (!f) {
        const open = this.expanded.has(ds);
        out.push({ type: 'day', ds, count: nums.length, expanded: open });
        if (open) for (const n of nums) out.push({ type: 'log', ds, n });
        continue;
      }
      const dayHit = ds.toLowerCase().includes(f);
      const hits = nums.filter((n) => dayHit || logName(n).toLowerCase().includes(f)
        || this.description(ds, n).toLowerCase().includes(f));
      if (!dayHit && !hits.length) continue;
      out.push({ type: 'day', ds, count: nums.length, expanded: hits.length > 0, filtered: true });
      for (const n of hits) out.push({ type: 'log', ds, n });
    }
    return out;
  }

  info(ds, n) { return this.infos.get(logKey(ds, n)) || null; }
  note(ds, n = null) { return this.notes.get(noteKey(ds, n)); }

  ensureInfo(ds, n, urgent = false) {
    const key = logKey(ds, n);
    if (this.infos.has(key) || this._inflight.has(key)) return;
    const i = this._queue.indexOf(key);
    if (i >= 0) {
      if (!urgent) return;
      this._queue.splice(i, 1);
    }
    if (urgent) this._queue.unshift(key);
    else this._queue.push(key);
    this._pump();
  }

  // Forgets the records of these logs and asks again where they are shown.
  invalidate(ds, nums) {
    for (const n of nums) {
      this.infos.delete(logKey(ds, n));
      this.notes.delete(noteKey(ds, n));
    }
    this.changed('info');
  }

  _pump() {
    while (this._inflight.size < INFO_PARALLEL && this._queue.length) {
      const key = this._queue.shift();
      const [ds, n] = splitKey(key);
      if (!this.exists(ds, n)) continue;
      this._inflight.add(key);
      this.bridge.request('logfiles', 'rqst_file_info', { datestring: ds, lognum: n }, { timeout: 30000 })
        .then((r) => this.infos.set(key, r.content || {}))
        .catch((e) => { if (e.result !== 'disconnected') this.infos.set(key, { error: e.message }); })
        .finally(() => {
          this._inflight.delete(key);
          this.changed('info');
          this._pump();
        });
      this.ensureNote(ds, n);
    }
  }

  ensureNote(ds, n = null) {
    const key = noteKey(ds, n);
    if (this.notes.has(key) || this._noteInflight.has(key)) return;
    this._noteInflight.add(key);
    this.bridge.request('logfiles', 'rqst_content_info', { datestring: ds, lognum: n })
      // The program stores a note with a closing line break; the page shows the text as written.
      .then((r) => this.notes.set(key, (r.content && typeof r.content.text === 'string') ? r.content.text.replace(/\n$/, '') : ''))
      .catch(() => {})
      .finally(() => {
        this._noteInflight.delete(key);
        this.changed('notes');
      });
  }

  setNote(ds, n, text) {
    this.notes.set(noteKey(ds, n), text);
    this.changed('notes');
  }

  // Day summary from the info records held: logs, total duration, size (null while unknown).
  summary(ds) {
    const nums = this.days.get(ds) || [];
    let duration = 0;
    let size = 0;
    let known = 0;
    for (const n of nums) {
      const i = this.infos.get(logKey(ds, n));
      if (!i || i.error) continue;
      known++;
      duration += Number(i.duration) || 0;
      size += Number(i.size) || 0;
    }
    return { logs: nums.length, known, duration: known ? duration : null, size: known ? size : null };
  }
}

// "ds#n" -> [ds, n]; "ds#" -> [ds, null].
export function splitKey(key) {
  const at = key.lastIndexOf('#');
  const tail = key.slice(at + 1);
  return [key.slice(0, at), tail === '' ? null : Number(tail)];
}

// The state of a log from its info record: which of raw / converted / processed exist.
export function logStages(info) {
  if (!info || info.error) return null;
  return { raw: Number(info.size) > 0, converted: !!info.is_converted, processed: !!info.is_processed };
}
