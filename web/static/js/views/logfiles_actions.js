// What the Logfiles view can ask of the program, each as one function: long commands become jobs
// with progress; changes end with the list asked again and the changed logs shown.
import { logName } from '../state/format.js';
import { isValidDatestring, todayDatestring } from '../state/files.js';
import { logKey } from '../state/logfiles.js';
import { confirmDialog, promptDialog, chooseDialog } from '../widgets/dialog.js';
import { h } from '../widgets/dom.js';

// Long commands wait up to this long between two signs of life ("delay" results come every second).
const LONG_TIMEOUT = 20000;

export function createActions(ctx) {
  const { bridge, model, jobs, toast } = ctx;

  const names = (nums) => nums.map(logName).join(', ');
  const online = () => {
    if (bridge.connected) return true;
    toast({ title: 'Not connected', text: 'The program is not reachable; try again once the connection is back.', kind: 'error', persist: false });
    return false;
  };

  const openLog = (ds, n = null) => {
    ctx.navigate('view_logfiles');
    if (!model.exists(ds, n)) return;
    model.expanded.add(ds);
    model.select(ds, n);
    ctx.revealSelection?.();
  };

  // Success news of a job: a toast when it took a while or the person looked elsewhere; a quick
  // job that ended in front of them shows its result in place and in the Jobs drawer.
  const announce = (job, desc) => {
    const quick = job && performance.now() - job.startedAt < 2500 && ctx.view === 'view_logfiles' && !document.hidden;
    if (!quick) toast(desc);
  };

  // Runs a logfiles command as a job; resolves with the result (its job in .job), or null when it failed.
  async function runJob(desc, cmd, params, { done, failed } = {}) {
    const job = jobs.add({ via: 'logfiles', ...desc });
    try {
      const r = await bridge.request('logfiles', cmd, params, {
        timeout: LONG_TIMEOUT,
        onDelay: (c) => jobs.update(job.id, {
          progress: typeof c.progress === 'number' ? c.progress : undefined,
          queued: typeof c.queued === 'number' && c.queued > 0 ? c.queued : null,
        }),
      });
      const out = done ? await done(r, job) : {};
      if (out && out.error) {
        jobs.fail(job.id, out.error);
        toast({ title: desc.title, text: out.error, kind: 'error' });
        return null;
      }
      jobs.finish(job.id, out || {});
      r.job = job;
      return r;
    } catch (e) {
      if (e.result === 'disconnected') {
        jobs.detach(job.id);
        return null;
      }
      jobs.fail(job.id, e);
      failed?.(e);
      toast({ title: desc.title, text: e.message, kind: 'error' });
      return null;
    }
  }

  // Fresh info records of these logs (after a job changed them).
  async function refreshInfos(ds, nums) {
    model.invalidate(ds, nums);
    const out = [];
    for (const n of nums) {
      try {
        const r = await bridge.request('logfiles', 'rqst_file_info', { datestring: ds, lognum: n }, { timeout: 30000 });
        model.infos.set(logKey(ds, n), r.content || {});
        out.push(r.content || {});
      } catch (e) {
        out.push(null);
      }
    }
    model.changed('info');
    return out;
  }

  async function convertOrProcess(kind, ds, nums, { quiet = false } = {}) {
    if (!online() || !nums.length) return null;
    const process = kind === 'process';
    const verb = process ? 'Process' : 'Convert';
    const title = nums.length === 1 ? `${verb} ${logName(nums[0])}` : `${verb} ${nums.length} logs`;
    const flag = process ? 'is_processed' : 'is_converted';
    return runJob({ title: `${title} · ${ds}`, kind: process ? 'processing' : 'converting', datestring: ds, lognums: nums },
      process ? 'logfile_process' : 'logfile_convert', { datestring: ds, lognum: nums.length === 1 ? nums[0] : nums }, {
        done: async (_r, job) => {
          const infos = await refreshInfos(ds, nums);
          // The command answers ok even when a task failed; the files tell.
          const bad = nums.filter((n, i) => !infos[i] || !infos[i][flag]);
          if (bad.length) return { error: `${names(bad)}: ${process ? 'processing' : 'conversion'} did not finish – see the program log in Settings` };
          const text = `${names(nums)} of ${ds} ${process ? 'processed' : 'converted'}`;
          if (!quiet) announce(job, { title: `${verb} done`, text, action: { label: 'Open', run: () => openLog(ds, nums[0]) } });
          return { message: process ? 'processed' : 'converted', action: { label: 'Open', run: () => openLog(ds, nums[0]) } };
        },
      });
  }

  async function convertAndProcess(ds, nums) {
    const need = nums.filter((n) => !model.info(ds, n)?.is_converted);
    if (need.length && !(await convertOrProcess('convert', ds, need, { quiet: true }))) return;
    await convertOrProcess('process', ds, nums);
  }

  async function loadDemoDay() {
    if (!online()) return;
    const r = await runJob({ title: 'Load demo day', kind: 'demo', step: 'writing the demo day…' }, 'load_demo_day', {}, {
      done: async (res) => {
        const ds = res.content && res.content.datestring;
        await model.load();
        if (ds) model.selectDefault(ds);
        ctx.revealSelection?.();
        return { message: `demo day ${ds || ''} ready`, action: ds ? { label: 'Open', run: () => openLog(ds, model.days.get(ds)?.[0] ?? null) } : null };
      },
    });
    if (r) announce(r.job, { title: 'Demo day loaded', text: `${r.content?.datestring || 'The demo day'} is ready to explore.` });
  }

  async function exportZip(ds) {
    if (!online()) return null;
    let link = null;
    await runJob({ title: `Export ${ds}.zip`, kind: 'export', step: 'zipping…' }, 'export', { type: 'zip', datestring: ds }, {
      done: (r, job) => {
        const p = r.content && r.content.file_path;
        if (!p) return { error: 'the program sent no download location' };
        link = `/download/${p}`;
        const action = { label: 'Download', run: () => startDownload(link) };
        announce(job, { title: 'Export ready', text: `${ds}.zip`, action });
        return { message: 'ready to download', action };
      },
    });
    return link;
  }

  async function exportLog(ds, n, type) {
    if (!online()) return null;
    const label = type.toUpperCase();
    let link = null;
    await runJob({ title: `Export ${logName(n)} as ${label}`, kind: 'export', datestring: ds, lognums: [n] }, 'export',
      { datestring: ds, lognum: n, type }, {
        done: (r) => {
          const p = r.content && r.content.file_path;
          if (p) {
            link = `/download/${p}`;
            const action = { label: 'Download', run: () => startDownload(link) };
            return { message: 'ready to download', action };
          }
          return { message: `${label} written to the folder ${logName(n)} of ${ds}` };
        },
      });
    return link;
  }

  async function writeNote(ds, n, text) {
    if (!online()) return false;
    try {
      await bridge.request('logfiles', 'write_content', { datestring: ds, lognum: n, text });
      model.setNote(ds, n, text);
      return true;
    } catch (e) {
      toast({ title: 'Note not saved', text: e.message, kind: 'error' });
      return false;
    }
  }

  async function simple(cmd, params, title) {
    try {
      await bridge.request('logfiles', cmd, params);
      return true;
    } catch (e) {
      toast({ title, text: e.message, kind: 'error' });
      return false;
    }
  }

  const dayError = (text, except = null) => {
    const t = text.trim();
    if (!t) return 'Enter a date such as 2024-06-08 (text may follow after "_").';
    if (!isValidDatestring(t)) return 'Use the form YYYY-MM-DD, optionally followed by _ and a name (2024-06-08_track).';
    if (t !== except && model.days.has(t)) return `A day ${t} exists already.`;
    return '';
  };

  async function createDay() {
    if (!online()) return;
    const ds = await promptDialog({
      title: 'New day', label: 'Date folder name', value: todayDatestring(), confirmLabel: 'Create',
      hint: 'YYYY-MM-DD, optionally followed by _ and a name.', validate: (t) => dayError(t),
    });
    if (ds === null) return;
    if (await simple('create_datestring', { datestring: ds.trim() }, 'Day not created')) {
      await model.load();
      openLog(ds.trim());
    }
  }

  async function renameDay(ds) {
    if (!online()) return;
    const to = await promptDialog({
      title: `Rename ${ds}`, label: 'New name', value: ds, confirmLabel: 'Rename',
      validate: (t) => (t.trim() === ds ? 'Enter a different name.' : dayError(t, ds)),
    });
    if (to === null) return;
    const name = to.trim();
    if (await simple('rename_datestring', { datestring: ds, datestring_new: name }, 'Day not renamed')) {
      const open = model.expanded.has(ds);
      await model.load();
      if (open) model.expanded.add(name);
      openLog(name);
    }
  }

  async function deleteDay(ds) {
    if (!online()) return;
    const nums = model.days.get(ds) || [];
    const ok = await confirmDialog({
      title: `Delete the day ${ds}?`,
      body: h('div', h('p', nums.length
        ? `The folder ${ds} and its ${nums.length} log${nums.length > 1 ? 's' : ''} (${names(nums)}) are deleted with their raw files, converted and processed data, event logs and notes.`
        : `The empty folder ${ds} is deleted.`), h('p.muted', 'This cannot be undone.')),
      confirmLabel: `Delete ${ds}`, danger: true,
    });
    if (!ok) return;
    if (await simple('delete_datestring', { datestring: ds }, 'Day not deleted')) {
      toast({ title: 'Deleted', text: `Day ${ds}` });
      const i = model.dayOrder.indexOf(ds);
      await model.load();
      const next = model.dayOrder[Math.min(i, model.dayOrder.length - 1)];
      model.select(next ?? null, null);
      ctx.revealSelection?.();
    }
  }

  async function deleteLogs(ds, nums) {
    if (!online() || !nums.length) return;
    const ok = await confirmDialog({
      title: `Delete ${names(nums)}?`,
      body: h('div', h('p', `${names(nums)} of ${ds} ${nums.length > 1 ? 'are' : 'is'} deleted: raw file, converted and processed data, parameters and notes. An event log shared with other logs of the day stays.`),
        h('p.muted', 'This cannot be undone.')),
      confirmLabel: `Delete ${names(nums)}`, danger: true,
    });
    if (!ok) return;
    let done = 0;
    for (const n of nums) if (await simple('delete_logfile', { datestring: ds, lognum: n }, `${logName(n)} not deleted`)) done++;
    if (done) toast({ title: 'Deleted', text: `${names(nums)} of ${ds}` });
    const rest = (model.days.get(ds) || []).filter((n) => !nums.includes(n));
    await model.load();
    model.select(ds, rest.find((n) => n > nums[0]) ?? rest[rest.length - 1] ?? null);
    ctx.revealSelection?.();
  }

  async function moveLog(ds, n) {
    if (!online()) return;
    const targets = model.dayOrder.filter((d) => d !== ds);
    if (!targets.length) {
      toast({ title: 'No other day', text: 'Create a day first (New day), then move the log there.', kind: 'info' });
      return;
    }
    const dst = await chooseDialog({
      title: `Move ${logName(n)} of ${ds}`, label: 'Into the day', confirmLabel: 'Move',
      options: targets.map((d) => [d, `${d}${model.days.get(d).includes(n) ? ` (has a ${logName(n)} already)` : ''}`]),
    });
    if (dst === null) return;
    if (model.days.get(dst)?.includes(n)) {
      toast({ title: 'Not moved', text: `${dst} has a ${logName(n)} already; a log is never moved onto another log.`, kind: 'error' });
      return;
    }
    if (await simple('move_logfile', { datestring: ds, lognum: n, datestring_dst: dst }, `${logName(n)} not moved`)) {
      toast({ title: 'Moved', text: `${logName(n)} → ${dst}` });
      await model.load();
      openLog(dst, n);
    }
  }

  // Parameters: merged into each log's stored set; reprocess afterwards when asked.
  async function updateParams(ds, nums, changes, reprocess) {
    if (!online()) return false;
    let ok = 0;
    for (const n of nums) {
      try {
        await bridge.request('logfiles', 'process_param_update', { datestring: ds, lognum: n, process_param: changes });
        ok++;
      } catch (e) {
        toast({ title: `${logName(n)}: parameters not saved`, text: e.message, kind: 'error' });
      }
    }
    await refreshInfos(ds, nums);
    if (ok === nums.length && reprocess) convertAndProcess(ds, nums);
    return ok === nums.length;
  }

  // A logger's storage: which logs it holds that no day has yet, grouped by their file date.
  async function listLogger() {
    const r = await bridge.request('logfiles', 'list_files_sd', {});
    const c = r.content || {};
    const entries = c.lognums && typeof c.lognums === 'object' && !Array.isArray(c.lognums) ? Object.entries(c.lognums) : [];
    const logs = entries.map(([num, v]) => {
      const t = v && typeof v.timestamp_modified === 'number' ? v.timestamp_modified : null;
      const ds = t ? todayDatestring(new Date(t * 1000)) : todayDatestring();
      return { n: Number(num), size: Number(v && v.size) || 0, ds };
    }).filter((l) => Number.isInteger(l.n)).sort((a, b) => a.n - b.n);
    for (const l of logs) l.imported = !!model.days.get(l.ds)?.includes(l.n);
    return { path: c.path || '', logs };
  }

  async function importFromLogger(path, logs) {
    if (!online() || !logs.length) return;
    const byDay = new Map();
    for (const l of logs) {
      if (!byDay.has(l.ds)) byDay.set(l.ds, []);
      byDay.get(l.ds).push(l.n);
    }
    for (const [ds, nums] of byDay) {
      const r = await runJob({ title: `Import ${names(nums)} → ${ds}`, kind: 'importing', datestring: ds, lognums: nums, step: 'copying…' },
        'import_logfile', { path, lognums: nums, datestring: ds, do_convert: false }, {
          done: async () => {
            await model.load();
            openLog(ds, nums[0]);
            return { message: 'imported', action: { label: 'Convert & process', run: () => convertAndProcess(ds, nums) } };
          },
        });
      if (r) announce(r.job, { title: 'Import finished', text: `${names(nums)} → ${ds}`, action: { label: 'Convert & process', run: () => convertAndProcess(ds, nums) } });
    }
  }

  return {
    runJob, announce, refreshInfos, convert: (ds, nums) => convertOrProcess('convert', ds, nums),
    process: (ds, nums) => convertOrProcess('process', ds, nums), convertAndProcess, loadDemoDay,
    exportZip, exportLog, writeNote, createDay, renameDay, deleteDay, deleteLogs, moveLog, updateParams,
    listLogger, importFromLogger, openLog, online,
  };
}

// A download through a temporary link (the page stays).
export function startDownload(href) {
  const a = document.createElement('a');
  a.href = href;
  a.download = '';
  document.body.appendChild(a);
  a.click();
  a.remove();
}
