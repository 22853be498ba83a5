// Decodes frames of tests/fixtures/dbc/vectors.dbc with candied (an independent DBC decoder)
// and with our decoder (mv_can_decode_tool), and compares every signal.
// Usage: node compare_candied.mjs TOOL DBC
import fs from 'node:fs';
import { execFileSync } from 'node:child_process';
import candied from 'candied';

const [tool, dbcPath] = process.argv.slice(2);
const { Dbc, Can } = candied;
// candied reads a Motorola start bit as the field's LSB, whereas the DBC text gives the MSB
// (tests/fixtures/dbc holds hand-worked vectors that confirm the MSB reading). To still compare
// the bits, candied gets a copy with each Motorola start bit moved to the LSB position.
const msbToLsb = (start, len) => {
  const lsb = 8 * Math.floor(start / 8) + 7 - (start % 8) + len - 1;  // MSB-first index of the LSB
  return 8 * Math.floor(lsb / 8) + 7 - (lsb % 8);
};
const text = fs.readFileSync(dbcPath, 'utf8');
const candiedText = text.replace(/(SG_ \S+ (?:\S+ )?: )(\d+)\|(\d+)@0/g,
  (_, head, start, len) => `${head}${msbToLsb(Number(start), Number(len))}|${len}@0`);
const db = new Dbc().load(candiedText);
const can = new Can();
can.database = db;

// Signals where candied is known to differ from the DBC rules; ours are checked against
// hand-worked values in the unit tests (DbcDecode.HandWorkedVectors / OddPositionsMatchABitWalk).
const knownWrong = new Map([
  ['ExtStatus.Level', 'candied does not apply a negative VAL_ key (raw -1 "Unknown")'],
  ['Double.Dbl', 'candied ignores SIG_VALTYPE_ (float64) and returns the integer'],
  ['Single.Flt', 'candied ignores SIG_VALTYPE_ (float32) and returns the integer'],
]);

let seed = 12345;
const rnd = () => ((seed = (seed * 1103515245 + 12345) >>> 0) >>> 16) & 0xff;
const frames = [];
for (const [name, m] of db.messages) {
  if (name === 'VECTOR__INDEPENDENT_SIG_MSG') continue;
  for (let k = 0; k < 40; ++k) frames.push({ name, id: m.id >>> 0, bytes: Array.from({ length: m.dlc }, rnd) });
}
const input = frames.map((f) => `${f.id} ${f.bytes.map((b) => b.toString(16).padStart(2, '0')).join('')}`).join('\n') + '\n';
const ours = execFileSync(tool, [dbcPath], { input }).toString().trim().split('\n').map((l) => JSON.parse(l));

const close = (a, b) => a === b || Math.abs(a - b) <= 1e-9 * Math.max(1, Math.abs(a), Math.abs(b));
let compared = 0, failures = 0;
const wrongSeen = new Map();
frames.forEach((f, i) => {
  const msg = db.messages.get(f.name);
  const bound = can.decode(can.createFrame(f.id, f.bytes, (f.id & 0x80000000) !== 0));
  const mine = ours[i];
  if (!bound) { console.log(`candied did not decode ${f.name}`); failures++; return; }
  if (mine.name !== f.name) { console.log(`ours did not decode ${f.name}: ${JSON.stringify(mine)}`); failures++; return; }
  // Multiplexing: candied decodes every signal; compare only the ones the switch selects.
  for (const [sname, b] of bound.boundSignals) {
    const key = `${f.name}.${sname}`;
    const sig = msg.signals.get(sname);
    const mv = mine.signals[sname];
    if (mv === undefined) {
      if (sig.multiplex && sig.multiplex.startsWith('m')) continue;  // not selected by the switch
      console.log(`${key}: missing in ours`); failures++; continue;
    }
    // Value tables: ours stores the label, candied puts it in physValue. candied's "value" is
    // clamped to [min|max], which DBC decoders must not do: scale its raw value instead.
    const theirs = typeof mv === 'string' ? String(b.physValue).trim()
                                          : Number(b.rawValue) * sig.factor + sig.offset;
    const same = typeof mv === 'string' ? mv === theirs : close(mv, theirs);
    compared++;
    if (same) continue;
    if (knownWrong.has(key)) { wrongSeen.set(key, (wrongSeen.get(key) || 0) + 1); continue; }
    console.log(`${key} payload ${f.bytes.map((x) => x.toString(16).padStart(2, '0')).join(' ')}: ours=${mv} candied=${theirs} raw=${b.rawValue}`);
    failures++;
  }
});
for (const [key, n] of wrongSeen) console.log(`known candied difference ${key} (${n} frames): ${knownWrong.get(key)}`);
console.log(`compared ${compared} signal values of ${frames.length} frames, ${failures} unexplained differences`);
process.exit(failures === 0 && compared > 0 ? 0 : 1);
