"""GNU Octave loads the data-set files we write, and we read the files Octave writes.

Usage: mat_octave_check.py MAT_INTEROP_TOOL OCTAVE_CLI
"""
import json
import os
import subprocess
import sys
import tempfile

tool, octave = sys.argv[1], sys.argv[2]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def run_octave(code):
    r = subprocess.run([octave, "--no-gui", "--norc", "--quiet", "--eval", code],
                       capture_output=True, text=True, errors="replace", timeout=120)
    if r.returncode != 0 and not r.stdout:
        raise RuntimeError(r.stderr)
    return r.stdout


DESCRIBE = r"""
S = load('%s');
vars = fieldnames(S);
for i = 1:numel(vars)
  v = S.(vars{i});
  printf('VAR|%%s|%%s|%%d\n', vars{i}, class(v), numel(fieldnames(v)));
  fns = fieldnames(v);
  for j = 1:numel(fns)
    x = v.(fns{j});
    if ischar(x)
      val = strjoin(cellfun(@(s) deblank(s), cellstr(x), 'UniformOutput', false), ';');
    else
      val = mat2str(double(x), 17);
    end
    printf('FIELD|%%s|%%s|%%s|%%dx%%d|%%s\n', vars{i}, fns{j}, class(x), rows(x), columns(x), val);
  end
end
"""

with tempfile.TemporaryDirectory() as tmp:
    # --- ours -> Octave ---
    ours = os.path.join(tmp, "ours.mat")
    subprocess.run([tool, "write", ours], check=True)
    lines = run_octave(DESCRIBE % ours).splitlines()
    vars_ = [l.split("|")[1:] for l in lines if l.startswith("VAR|")]
    fields = {(f[1], f[2]): f[3:] for f in (l.split("|") for l in lines if l.startswith("FIELD|"))}
    check([v[0] for v in vars_] == ["GPS_Speed", "bat.volt", "with blank", "Notes", "Empty"], f"variables {vars_}")
    check(all(v[1] == "struct" for v in vars_), "every group is a struct")
    check(vars_ and vars_[-1][2] == "0", "an empty group has no fields")
    expect = {
        ("GPS_Speed", "Time"): ["double", "1x3", "[0 0.10000000000000001 0.20000000000000001]"],
        ("GPS_Speed", "Speed_kmh"): ["double", "1x3", "[1.5 -2.25 1.0000000000000001e+300]"],
        ("GPS_Speed", "Count"): ["int64", "1x3", None],
        ("GPS_Speed", "Single"): ["single", "1x3", "[0.5 1.5 2.5]"],
        ("GPS_Speed", "Valid"): ["logical", "1x3", "[1 0 1]"],
        # Octave's characters are bytes: it reads UTF-8 text matrices correctly only when ASCII
        # (non-ASCII text is checked with SciPy), so only the shape is compared here.
        ("GPS_Speed", "Text"): ["char", "3x7", None],
        ("Notes", "Ascii"): ["char", "3x7", "start;lap 1;"],
        ("GPS_Speed", "abcdefghijklmnopqrstuvwxyz01234"): ["double", "1x3", "[1 2 3]"],
        ("bat.volt", "bat.volt"): ["double", "1x1", "12"],
        ("with blank", "a b"): ["double", "1x1", "7"],
    }
    for key, (cls, size, val) in expect.items():
        got = fields.get(key)
        ok = got is not None and got[0] == cls and got[1] == size and (val is None or got[2] == val)
        check(ok, f"{key}: expected {cls} {size} {val}, got {got}")

    # --- Octave -> ours ---
    for fmt in ("-v6", "-v7"):
        path = os.path.join(tmp, f"octave{fmt}.mat")
        run_octave(
            "G.Time = [0 0.5 1]; G.n = int32([1 -2 3]); G.flag = logical([1 0 1]); "
            "G.s = single([1.5 2.5 3.5]); G.txt = ['ab '; 'cde']; G.col = [4; 5]; G.none = []; "
            "plain = [1 2]; "
            f"save('{fmt}', '{path}', 'G', 'plain');")
        got = json.loads(subprocess.run([tool, "read", path], check=True, capture_output=True, text=True).stdout)
        check(list(got) == ["G"], f"{fmt}: groups {list(got)}")
        G = got.get("G", {})
        want = {
            "Time": {"kind": "double", "values": [0.0, 0.5, 1.0]},
            "n": {"kind": "int64", "values": ["1", "-2", "3"]},
            "flag": {"kind": "logical", "values": [1, 0, 1]},
            "s": {"kind": "single", "values": [1.5, 2.5, 3.5]},
            "txt": {"kind": "text", "values": ["ab", "cde"]},
            "col": {"kind": "double", "values": [4.0]},
        }
        check(G == want, f"{fmt}: {G}")

for f in failures:
    print("FAIL:", f)
print("octave interop:", "ok" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
