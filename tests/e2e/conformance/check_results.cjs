// Judges a mocha JSON report against the accepted deviations: prints every case with its
// outcome and exits non-zero when a case fails that is not listed, or when nothing ran.
// Usage: node check_results.cjs RESULTS_JSON DEVIATIONS_FILE
// Deviations file: one full test title per line, then " # " and the reason; blank lines and
// lines starting with "#" are comments.
'use strict';
const fs = require('fs');

const [resultsFile, deviationsFile] = process.argv.slice(2);

const accepted = new Map();
for (const line of fs.readFileSync(deviationsFile, 'utf8').split('\n')) {
  if (!line.trim() || line.startsWith('#')) continue;
  const cut = line.indexOf(' # ');
  if (cut < 0) {
    console.log(`FAILED: deviation without a reason: ${line}`);
    process.exit(1);
  }
  accepted.set(line.slice(0, cut).trim(), line.slice(cut + 3).trim());
}

let report;
try {
  report = JSON.parse(fs.readFileSync(resultsFile, 'utf8'));
} catch (e) {
  console.log(`FAILED: no readable mocha report (${e.message})`);
  process.exit(1);
}

const failed = new Map(report.failures.map((t) => [t.fullTitle, t.err && t.err.message]));
let bad = 0;
for (const t of report.tests) {
  const title = t.fullTitle;
  if (!failed.has(title)) {
    const note = accepted.has(title) ? ' (listed as a deviation, but passes now)' : '';
    console.log(`pass  ${title}${note}`);
    continue;
  }
  const error = failed.get(title);
  failed.delete(title);
  if (accepted.has(title)) {
    console.log(`fail  ${title} (accepted: ${accepted.get(title)})`);
  } else {
    console.log(`FAIL  ${title}: ${error}`);
    bad++;
  }
}
// Failures outside a test (hooks, uncaught errors after the last test) are never accepted.
for (const [title, error] of failed) {
  console.log(`FAIL  ${title}: ${error}`);
  bad++;
}
const { tests, passes, failures } = report.stats;
console.log(`${tests} cases, ${passes} passed, ${failures} failed, ${bad} not accepted`);
if (tests === 0) {
  console.log('FAILED: no case ran');
  process.exit(1);
}
process.exit(bad ? 1 : 0);
