// Names of the logfiles tree as the program recognises them, and the classification of files
// a user drops or picks before anything is sent.

// A date folder name: three "-" parts, digits, the last one cut at its first "_" (free text after).
export function isValidDatestring(s) {
  if (typeof s !== 'string' || /[\\/]/.test(s)) return false;
  const parts = s.split('-');
  if (parts.length !== 3) return false;
  const last = parts[2].split('_')[0];
  return /^\d+$/.test(parts[0]) && /^\d+$/.test(parts[1]) && /^\d+$/.test(last);
}

// Today's date string (local date), as the program makes it.
export function todayDatestring(d = new Date()) {
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

// Newest day first (by year, month, day), then by name.
export function sortDatestrings(list) {
  const key = (s) => s.split(/[-_]/).slice(0, 3).map((x) => x.padStart(4, '0')).join('');
  return list.map((s) => [key(s), s])
    .sort((a, b) => (a[0] !== b[0] ? (a[0] < b[0] ? 1 : -1) : a[1] < b[1] ? -1 : a[1] > b[1] ? 1 : 0))
    .map((x) => x[1]);
}

const MAX_UPLOAD = 1024 ** 3; // the program's largest request body
const MAX_GPX = 9 * 1024 ** 2; // a GPX track travels as one message (limit 10 MB)

// { kind: 'raw'|'event'|'zip'|'gpx', lognum?, datestring? } or { kind: 'reject', reason }.
export function classifyFile(file) {
  const name = file.name || '';
  let m;
  if ((m = /^LOG(\d+)\.(qdl|TXT)$/.exec(name))) return sized({ kind: 'raw', lognum: Number(m[1]) }, file, MAX_UPLOAD);
  if ((m = /^EventLog(\d+)\.(qel|TXT)$/.exec(name))) return sized({ kind: 'event', eventnum: Number(m[1]) }, file, MAX_UPLOAD);
  if ((m = /^(.*)\.zip$/.exec(name))) {
    if (!isValidDatestring(m[1])) {
      return reject('a zipped day must be named like its date folder, e.g. 2024-06-08.zip');
    }
    return sized({ kind: 'zip', datestring: m[1] }, file, MAX_UPLOAD);
  }
  if (/\.gpx$/i.test(name)) return sized({ kind: 'gpx' }, file, MAX_GPX);
  if (/^log\d+\.(qdl|txt)$/i.test(name) || /^eventlog\d+\.(qel|txt)$/i.test(name)) {
    return reject('names are case-sensitive: raw logs are LOGnn.qdl or LOGnn.TXT, event logs EventLognn.qel');
  }
  if (/\.zip$/i.test(name)) return reject('a zipped day must end in ".zip" (lower case)');
  return reject('not a logger file: expected a raw log (LOGnn.qdl), an event log (EventLognn.qel), a zipped day (YYYY-MM-DD.zip) or a GPX track (.gpx)');
}

function sized(c, file, max) {
  if (!file.size) return reject('the file is empty');
  if (file.size > max) return reject(`the file is larger than ${Math.round(max / 1024 ** 2)} MB`);
  return c;
}

function reject(reason) {
  return { kind: 'reject', reason };
}
