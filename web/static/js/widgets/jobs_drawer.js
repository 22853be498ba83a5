// The Jobs drawer at the bottom of the page and the jobs ring in the top bar. Entries are kept
// per job and updated in place, so a focused button keeps its focus while progress moves.
import { h, fill } from './dom.js';
import { icon } from './icons.js';
import { progressBar } from './progress.js';
import { jobs } from '../state/jobs.js';
import { clock, percent } from '../state/format.js';

export function createJobsDrawer({ ringHost }) {
  const items = new Map(); // job id -> { el, bar, parts }
  const list = h('ul.jobs-list', { 'aria-label': 'Jobs' });
  const summary = h('div.jobs-summary');
  const count = h('span.jobs-count');
  const toggle = h('button.jobs-toggle', { type: 'button', 'aria-expanded': 'false', 'aria-controls': 'jobs-panel' },
    icon('jobs'), h('span', 'Jobs'), count);
  const clearBtn = h('button.btn.btn-small.btn-ghost', { type: 'button', onclick: () => jobs.clearFinished() }, 'Clear finished');
  const panel = h('div.jobs-panel', { id: 'jobs-panel', hidden: true }, list, h('div.jobs-panel-foot', clearBtn));
  const el = h('section.jobs', { 'aria-label': 'Jobs' }, h('div.jobs-bar', toggle, summary), panel);

  const ring = h('button.jobs-ring', { type: 'button', title: 'Jobs', 'aria-label': 'Jobs: none running', onclick: () => setOpen(panel.hidden) },
    h('span.ring-count', '0'));
  ringHost.appendChild(ring);

  let summaryItem = null;

  function setOpen(open) {
    panel.hidden = !open;
    toggle.setAttribute('aria-expanded', open ? 'true' : 'false');
    el.classList.toggle('open', open);
    document.body.classList.toggle('jobs-open', open);
  }
  toggle.addEventListener('click', () => setOpen(panel.hidden));

  function makeItem(job) {
    const bar = progressBar({ label: job.title });
    const parts = {
      title: h('span.job-title', job.title),
      step: h('span.job-step'),
      pct: h('span.job-pct'),
      times: h('span.job-times'),
      error: h('p.job-error', { hidden: true }),
      buttons: h('span.job-buttons'),
    };
    const li = h('li.job', { dataset: { job: String(job.id) } },
      h('div.job-head', parts.title, parts.step),
      h('div.job-progress', bar.el, parts.pct, parts.times, parts.buttons),
      parts.error);
    return { el: li, bar, parts, sig: '' };
  }

  function update(item, job, now) {
    const v = jobs.view(job, now);
    const p = item.parts;
    item.el.className = `job job-${job.status}${v.stale ? ' job-stale' : ''}`;
    const step = job.status === 'running' && v.stale ? 'waiting for server…'
      : job.queued ? `queued (${job.queued} ahead)` : job.step;
    p.step.textContent = step;
    item.bar.set(job.progress, { stale: v.stale });
    p.pct.textContent = job.progress === null ? '' : percent(job.progress);
    p.times.textContent = job.status === 'running'
      ? `${clock(v.elapsed)}${v.eta !== null ? ` · ~${clock(v.eta)} left` : ''}`
      : clock(v.elapsed);
    p.error.hidden = !job.error;
    p.error.textContent = job.error || '';
    // Buttons change only with the status (keeps focus while running).
    const sig = `${job.status}|${!!job.cancel}|${job.action ? job.action.label : ''}`;
    if (sig !== item.sig) {
      item.sig = sig;
      const b = [];
      if (job.status === 'running' && job.cancel) {
        b.push(h('button.btn.btn-small', { type: 'button', onclick: () => job.cancel() }, 'Cancel'));
      }
      if (job.status === 'done' && job.action) {
        b.push(h('button.btn.btn-small.btn-primary', { type: 'button', onclick: () => job.action.run() }, job.action.label));
      }
      if (job.status !== 'running') {
        b.push(h('button.icon-btn.btn-dismiss', { type: 'button', 'aria-label': `Dismiss ${job.title}`, title: 'Dismiss', onclick: () => jobs.dismiss(job.id) }, '×'));
      }
      fill(p.buttons, b);
    }
  }

  function render(tags) {
    const now = performance.now();
    const seen = new Set();
    let prev = null;
    for (const job of jobs.list) {
      seen.add(job.id);
      let item = items.get(job.id);
      if (!item) {
        item = makeItem(job);
        items.set(job.id, item);
      }
      update(item, job, now);
      // Keep list order (newest first) without moving nodes that are already in place.
      const want = prev ? prev.nextSibling : list.firstChild;
      if (want !== item.el) list.insertBefore(item.el, want);
      prev = item.el;
    }
    for (const [id, item] of items) {
      if (!seen.has(id)) {
        item.el.remove();
        items.delete(id);
      }
    }
    const running = jobs.running;
    const failed = jobs.list.filter((j) => j.status === 'error').length;
    count.textContent = running.length ? `${running.length} running` : failed ? `${failed} failed` : jobs.list.length ? 'all done' : 'none';
    ring.querySelector('.ring-count').textContent = String(running.length);
    ring.classList.toggle('busy', running.length > 0);
    ring.classList.toggle('failed', failed > 0);
    ring.setAttribute('aria-label', `Jobs: ${running.length} running${failed ? `, ${failed} failed` : ''}`);
    el.classList.toggle('has-jobs', jobs.list.length > 0);
    // Collapsed: the newest running job in one line.
    const top = running[0] || null;
    if (!top) {
      summaryItem = null;
      fill(summary);
    } else {
      if (!summaryItem || summaryItem.id !== top.id) {
        summaryItem = { id: top.id, ...makeItem(top) };
        summaryItem.el.classList.add('job-inline');
        fill(summary, summaryItem.el);
      }
      update(summaryItem, top, now);
    }
    if (tags && tags.has('jobs') && failed && jobs.list.some((j) => j.status === 'error' && !j.shown)) {
      for (const j of jobs.list) if (j.status === 'error') j.shown = true;
      setOpen(true);
    }
  }

  jobs.subscribe(render);
  render();
  return { el, setOpen };
}
