"""SciPy reads the data-set files we write, and we read the files SciPy writes.

Usage: mat_scipy_check.py MAT_INTEROP_TOOL
"""
import json
import os
import struct
import subprocess
import sys
import tempfile

import numpy as np
import scipy.io as sio

tool = sys.argv[1]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)


def top_level_tags(path):
    with open(path, "rb") as f:
        data = f.read()
    tags, off = [], 128
    while off < len(data):
        typ, n = struct.unpack_from("<II", data, off)
        tags.append(typ)
        off += 8 + n
    return data[:128], tags, off == len(data)


with tempfile.TemporaryDirectory() as tmp:
    # --- ours -> SciPy ---
    ours = os.path.join(tmp, "ours.mat")
    subprocess.run([tool, "write", ours], check=True)
    header, tags, exact = top_level_tags(ours)
    check(header[124:128] == b"\x00\x01IM", "level 5 little-endian header")
    check(tags == [14] * 5 and exact, f"five uncompressed matrix elements, got {tags}")
    m = sio.loadmat(ours, struct_as_record=False, squeeze_me=True)
    names = [k for k in m if not k.startswith("__")]
    check(names == ["GPS_Speed", "bat.volt", "with blank", "Notes", "Empty"], f"variables {names}")
    g = m["GPS_Speed"]
    check(list(g._fieldnames) == ["Time", "Speed_kmh", "Count", "Single", "Valid", "Text",
                                  "abcdefghijklmnopqrstuvwxyz01234"], f"fields {g._fieldnames}")
    check(g.Time.dtype == np.float64 and list(g.Time) == [0.0, 0.1, 0.2], f"Time {g.Time!r}")
    check(list(g.Speed_kmh) == [1.5, -2.25, 1e300], f"Speed_kmh {g.Speed_kmh!r}")
    check(g.Count.dtype == np.int64 and list(g.Count) == [1, -2, 9007199254740993], f"Count {g.Count!r}")
    check(g.Single.dtype == np.float32 and list(g.Single) == [0.5, 1.5, 2.5], f"Single {g.Single!r}")
    # SciPy hands logical arrays back as uint8 (also its own); Octave checks the logical class.
    check(g.Valid.dtype in (np.bool_, np.uint8) and list(g.Valid) == [1, 0, 1], f"Valid {g.Valid!r}")
    check([s.rstrip() for s in g.Text] == ["a", "abc", "Grüße €"], f"Text {g.Text!r}")
    raw = sio.loadmat(ours, squeeze_me=False, chars_as_strings=False)
    check(raw["GPS_Speed"][0, 0]["Text"].shape == (3, 7), "text is a 3 x 7 char matrix")
    check(raw["GPS_Speed"][0, 0]["Time"].shape == (1, 3), "numbers are 1 x N rows")
    check(getattr(m["bat.volt"], "bat.volt") == 12.0, "dotted group and trace names")
    check(getattr(m["with blank"], "a b") == 7.0, "names with blanks")
    check([s.rstrip() for s in m["Notes"].Ascii] == ["start", "lap 1", ""], f"Ascii {m['Notes'].Ascii!r}")
    check(len(m["Empty"]._fieldnames) == 0, "an empty group is a struct without fields")

    # --- SciPy -> ours ---
    theirs = {
        "G": {
            "Time": np.array([[0.0, 0.5, 1.0]]),
            "n32": np.array([1, -2, 3], dtype=np.int32),
            "u8": np.array([7, 8, 9], dtype=np.uint8),
            "flag": np.array([True, False, True]),
            "f": np.array([1.5, 2.5, 3.5], dtype=np.float32),
            "txt": np.array(["ab", "c ", "äöü"]),
            "col": np.array([[4.0], [5.0]]),
            "mat": np.array([[1.0, 2.0], [3.0, 4.0]]),
            "none": np.zeros((0, 0)),
        },
        "plain": np.array([1.0, 2.0]),
        "Empty": {"none": np.zeros((0, 0))},
    }
    for compress in (False, True):
        path = os.path.join(tmp, f"theirs_{compress}.mat")
        sio.savemat(path, theirs, do_compression=compress, long_field_names=True)
        out = subprocess.run([tool, "read", path], check=True, capture_output=True, text=True).stdout
        got = json.loads(out)
        label = "compressed" if compress else "plain"
        check(list(got) == ["G"], f"{label}: groups {list(got)}")
        G = got.get("G", {})
        expect = {
            "Time": ("double", [0.0, 0.5, 1.0]),
            "n32": ("int64", ["1", "-2", "3"]),
            "u8": ("int64", ["7", "8", "9"]),
            "flag": ("logical", [1, 0, 1]),
            "f": ("single", [1.5, 2.5, 3.5]),
            "txt": ("text", ["ab", "c", "äöü"]),
            "col": ("double", [4.0]),
            "mat": ("double", [1.0, 2.0]),
        }
        check(list(G) == list(expect), f"{label}: traces {list(G)}")
        for name, (kind, values) in expect.items():
            t = G.get(name, {})
            check(t.get("kind") == kind and t.get("values") == values, f"{label}: {name} = {t}")

for f in failures:
    print("FAIL:", f)
print("scipy interop:", "ok" if not failures else f"{len(failures)} failures")
sys.exit(1 if failures else 0)
