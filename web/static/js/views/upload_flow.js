// Files dropped on the Logfiles view or picked with the Upload button: classified first
// (rejects are named with their reason and never sent), uploaded one by one with progress and
// cancel, then handed to the logfiles service: raw logs with their event logs are imported
// into the target day, a zipped day becomes a new day, a GPX track becomes a new log.
import { classifyFile } from '../state/files.js';
import { logName } from '../state/format.js';
import { uploadFile } from '../net/upload.js';
import { h } from '../widgets/dom.js';

export function createUploadFlow(ctx, actions) {
  const { bridge, model, jobs, toast } = ctx;

  // One file through "/upload" as a job; resolves with its stored path, or null.
  async function upload(file, subfolder = null) {
    let handle = null;
    let cancelled = false;
    const job = jobs.add({
      title: `Upload ${file.name}`, kind: 'uploading', step: 'uploading…',
      cancel: () => { cancelled = true; handle?.abort(); },
    });
    try {
      handle = uploadFile(file, { subfolder, onProgress: (f) => jobs.update(job.id, { progress: f, step: 'uploading…' }) });
      if (cancelled) handle.abort();
      const path = await handle.promise;
      jobs.finish(job.id, { message: 'uploaded' });
      return path;
    } catch (e) {
      jobs.fail(job.id, e);
      if (!e.cancelled) toast({ title: `${file.name} not uploaded`, text: e.message, kind: 'error' });
      return null;
    }
  }

  function readText(file) {
    return new Promise((resolve, reject) => {
      const r = new FileReader();
      r.onload = () => resolve(String(r.result));
      r.onerror = () => reject(new Error(`${file.name} could not be read`));
      r.readAsText(file);
    });
  }

  const nextLognum = (ds) => {
    const nums = model.days.get(ds) || [];
    return nums.length ? Math.max(...nums) + 1 : 1;
  };

  // What a drop of these files would do, for the overlay and the picker.
  function describe(count, target) {
    return `Drop ${count} file${count === 1 ? '' : 's'} → upload into ${target}`;
  }

  async function handle(fileList, target) {
    const files = [...fileList];
    if (!files.length) return;
    if (!actions.online()) return;
    const sorted = { raw: [], event: [], zip: [], gpx: [], reject: [] };
    for (const f of files) {
      const c = classifyFile(f);
      sorted[c.kind].push({ file: f, ...c });
    }
    if (sorted.reject.length) {
      toast({
        title: `${sorted.reject.length} file${sorted.reject.length > 1 ? 's' : ''} not uploaded`,
        text: sorted.reject.map((r) => `${r.file.name}: ${r.reason}`).join('\n'),
        kind: 'error',
      });
    }
    const work = [];
    if (sorted.raw.length || sorted.event.length) work.push(importLogs(sorted.raw, sorted.event, target));
    for (const z of sorted.zip) work.push(importZip(z));
    for (const g of sorted.gpx) work.push(importGpx(g, target));
    await Promise.all(work);
  }

  async function importLogs(raws, events, ds) {
    if (!raws.length) {
      toast({ title: 'Event log not imported', text: `${events.map((e) => e.file.name).join(', ')}: an event log comes with its raw logs (LOGnn.qdl); drop them together.`, kind: 'error' });
      return;
    }
    // The first file that arrives opens the upload folder; the others join it, so each raw log
    // finds its event log beside it when it is imported.
    const items = [...raws, ...events];
    const paths = new Array(items.length).fill(null);
    let first = -1;
    for (let i = 0; i < items.length && first < 0; i++) {
      paths[i] = await upload(items[i].file);
      if (paths[i]) first = i;
    }
    if (first >= 0) {
      const folder = paths[first].split('/')[0];
      const rest = await Promise.all(items.slice(first + 1).map((it) => upload(it.file, folder)));
      rest.forEach((p, i) => { paths[first + 1 + i] = p; });
    }
    const sent = items.map((it, i) => ({ ...it, path: paths[i] })).filter((it) => it.path);
    const nums = sent.filter((it) => it.kind === 'raw').map((it) => it.lognum).sort((a, b) => a - b);
    if (!nums.length) return;
    const names = nums.map(logName).join(', ');
    const r = await actions.runJob({ title: `Import ${names} → ${ds}`, kind: 'importing', datestring: ds, lognums: nums, step: 'importing…' },
      'import_logfile', { file_path: sent.map((it) => it.path), datestring: ds, do_convert: false }, {
        done: async () => {
          await model.load();
          const have = nums.filter((n) => model.exists(ds, n));
          if (!have.length) return { error: `${names} did not arrive in ${ds}` };
          actions.openLog(ds, have[0]);
          return { message: 'imported', action: { label: 'Convert & process', run: () => actions.convertAndProcess(ds, have) } };
        },
      });
    if (r) {
      actions.announce(r.job, { title: 'Import finished', text: `${names} → ${ds}`, action: { label: 'Convert & process', run: () => actions.convertAndProcess(ds, nums) } });
    }
  }

  async function importZip(z) {
    if (model.days.has(z.datestring)) {
      toast({ title: `${z.file.name} not imported`, text: `The day ${z.datestring} exists already; an upload never merges into an existing day. Rename that day first.`, kind: 'error' });
      return;
    }
    const path = await upload(z.file);
    if (!path) return;
    const r = await actions.runJob({ title: `Import day ${z.datestring}`, kind: 'importing', step: 'unpacking…' },
      'upload_datestring', { file_path: path }, {
        done: async () => {
          await model.load();
          if (model.days.has(z.datestring)) model.selectDefault(z.datestring);
          ctx.revealSelection?.();
          return { message: 'day imported', action: { label: 'Open', run: () => actions.openLog(z.datestring) } };
        },
      });
    if (r) actions.announce(r.job, { title: 'Day imported', text: z.datestring, action: { label: 'Open', run: () => actions.openLog(z.datestring) } });
  }

  async function importGpx(g, ds) {
    let text;
    try {
      text = await readText(g.file);
    } catch (e) {
      toast({ title: `${g.file.name} not imported`, text: e.message, kind: 'error' });
      return;
    }
    const lognum = nextLognum(ds);
    const r = await actions.runJob({ title: `Import ${g.file.name} as ${logName(lognum)} → ${ds}`, kind: 'importing', datestring: ds, lognums: [lognum] },
      // Converted at once: a track becomes a log (listed) only with its data set.
      'upload_logfile', { data: text, lognum, file_type: 'gpx', filename: g.file.name, datestring: ds, do_convert: true }, {
        done: async (res) => {
          if (res.result !== 'ok') return { error: `${g.file.name}: not a track the program could import` };
          await model.load();
          actions.openLog(ds, lognum);
          return { message: `imported as ${logName(lognum)}`, action: { label: 'Open', run: () => actions.openLog(ds, lognum) } };
        },
      });
    if (r) actions.announce(r.job, { title: 'GPX track imported', text: `${g.file.name} → ${logName(lognum)} of ${ds}` });
  }

  // The hidden file input behind the Upload buttons.
  const input = h('input', { type: 'file', multiple: true, hidden: true, accept: '.qdl,.TXT,.qel,.zip,.gpx', 'aria-hidden': 'true', tabindex: '-1' });
  input.addEventListener('change', () => {
    const files = [...input.files];
    input.value = '';
    handle(files, ctx.uploadTarget());
  });

  return { handle, describe, pick: () => input.click(), input };
}
