// Long jobs (uploads, imports, conversions, processing, exports) as the page follows them:
// progress from "delay" results and from the logfiles service's state reports, step text,
// elapsed time, an estimate of the remaining time once a few updates came in, and a
// "waiting for server…" mark when nothing was heard for 5 s. Finished jobs stay listed;
// failed ones stay until dismissed.
import { Observable } from './store.js';
import { logName } from './format.js';

export const STALE_MS = 5000;
const ETA_MIN_UPDATES = 5;
const KEEP_DONE = 8;

let seq = 0;

export class Jobs extends Observable {
  constructor() {
    super();
    this.list = [];
    this.rows = new Map(); // "datestring#lognum" -> { progress, verb }
    this._tick = null;
  }

  get running() { return this.list.filter((j) => j.status === 'running'); }
  get(id) { return this.list.find((j) => j.id === id); }

  add({ title, kind, datestring = null, lognums = [], via = null, step = 'starting…', cancel = null }) {
    const now = performance.now();
    const job = {
      id: ++seq, title, kind, datestring, lognums, via, step, cancel,
      status: 'running', progress: null, startedAt: now, lastUpdate: now, samples: [],
      queued: null, error: null, message: null, action: null, endedAt: null,
    };
    this.list.unshift(job);
    for (const n of lognums) if (datestring) this.rows.set(`${datestring}#${n}`, { progress: null, verb: kind });
    this._ensureTick();
    this.changed('jobs');
    return job;
  }

  // A sign of life, with progress (0..1) and step text when known.
  update(id, { progress, step, queued } = {}) {
    const job = this.get(id);
    if (!job || job.status !== 'running') return;
    const now = performance.now();
    job.lastUpdate = now;
    if (typeof progress === 'number' && Number.isFinite(progress)) {
      const p = Math.max(0, Math.min(1, progress));
      if (job.progress === null || p >= job.progress) {
        job.progress = p;
        job.samples.push([now, p]);
        if (job.samples.length > 50) job.samples.shift();
      }
    }
    if (queued !== undefined) job.queued = queued;
    if (step) job.step = step;
    this.changed('jobs');
  }

  finish(id, { message = null, action = null } = {}) {
    const job = this.get(id);
    if (!job || job.status !== 'running') return;
    job.status = 'done';
    job.progress = 1;
    job.step = message || 'done';
    job.message = message;
    job.action = action;
    job.endedAt = performance.now();
    this._clearRows(job);
    this._trim();
    this.changed('jobs');
  }

  fail(id, error) {
    const job = this.get(id);
    if (!job || job.status !== 'running') return;
    job.status = error && error.cancelled ? 'cancelled' : 'error';
    job.error = String((error && error.message) || error || 'failed');
    job.step = job.status === 'cancelled' ? 'cancelled' : 'failed';
    job.endedAt = performance.now();
    this._clearRows(job);
    this._trim();
    this.changed('jobs');
  }

  dismiss(id) {
    this.list = this.list.filter((j) => j.id !== id || j.status === 'running');
    this.changed('jobs');
  }

  clearFinished() {
    this.list = this.list.filter((j) => j.status === 'running' || j.status === 'error');
    this.changed('jobs');
  }

  // The logfiles service's state: {"state": "converting 2024-06-01#2", "progress": 0.4}.
  serverState(s) {
    if (!s || typeof s !== 'object' || typeof s.state !== 'string') return;
    const text = s.state.trim();
    const progress = typeof s.progress === 'number' ? s.progress : null;
    const m = /^(\S+)(?:\s+\((.*)\))?.*?\s(\S+)#(\d+)$/.exec(text);
    if (m) {
      const [, word, detail, ds, num] = m;
      const verb = word === 'init' ? 'starting' : word;
      const lognum = Number(num);
      const key = `${ds}#${lognum}`;
      const finished = verb === 'finished' || verb === 'failed' || verb === 'error';
      const job = this.running.find((j) => j.datestring === ds && j.lognums.includes(lognum) && j.via === 'logfiles');
      if (job) {
        const i = job.lognums.indexOf(lognum);
        const part = finished ? 1 : progress ?? 0;
        const step = `${detail ? `${verb} · ${detail}` : verb} ${logName(lognum)}`
          + (job.lognums.length > 1 ? ` (${i + 1} of ${job.lognums.length})` : '');
        this.update(job.id, { progress: (i + part) / job.lognums.length, step, queued: null });
      }
      if (this.rows.has(key) || job) {
        this.rows.set(key, { progress: finished ? 1 : progress, verb });
        this.changed('rows');
      }
      return;
    }
    if (text === 'idle') return;
    // A task without a log suffix (an import, the demo day): the oldest running job of the service.
    const job = [...this.running].reverse().find((j) => j.via === 'logfiles' && j.queued == null);
    if (job) this.update(job.id, { progress: progress ?? undefined, step: text });
  }

  // After a reconnect the open requests are gone; their jobs follow the service state until it is idle.
  detach(id) {
    const job = this.get(id);
    if (!job || job.status !== 'running') return;
    job.detached = true;
    job.step = 'reconnected – following the program';
    this.changed('jobs');
  }

  serverIdle() {
    for (const job of this.running) {
      if (job.detached) this.finish(job.id, { message: 'ended while the connection was lost – see the list for the outcome' });
    }
  }

  // Derived numbers for display.
  view(job, now = performance.now()) {
    const elapsed = (job.endedAt ?? now) - job.startedAt;
    let eta = null;
    if (job.status === 'running' && job.samples.length >= ETA_MIN_UPDATES) {
      const [t0, p0] = job.samples[0];
      const [t1, p1] = job.samples[job.samples.length - 1];
      if (p1 > p0 && p1 < 1) eta = ((1 - p1) * (t1 - t0)) / (p1 - p0);
    }
    const stale = job.status === 'running' && now - job.lastUpdate > STALE_MS;
    return { elapsed, eta, stale };
  }

  rowProgress(datestring, lognum) {
    return this.rows.get(`${datestring}#${lognum}`) || null;
  }

  _clearRows(job) {
    if (!job.datestring) return;
    for (const n of job.lognums) {
      const key = `${job.datestring}#${n}`;
      if (!this.running.some((j) => j !== job && j.datestring === job.datestring && j.lognums.includes(n))) this.rows.delete(key);
    }
    this.changed('rows');
  }

  _trim() {
    const done = this.list.filter((j) => j.status === 'done' || j.status === 'cancelled');
    if (done.length > KEEP_DONE) {
      const drop = new Set(done.slice(KEEP_DONE));
      this.list = this.list.filter((j) => !drop.has(j));
    }
  }

  // Elapsed times and staleness need a redraw once a second while anything runs.
  _ensureTick() {
    if (this._tick) return;
    this._tick = setInterval(() => {
      if (!this.running.length) {
        clearInterval(this._tick);
        this._tick = null;
      }
      this.changed('tick');
    }, 1000);
  }
}

export const jobs = new Jobs();
