"""The tool's CSV export read by Python's csv module: header, row count and values against the
data set as `morvane-tool dump --json` reports it, for the full-resolution and the grid time base.

Usage: csv_python_check.py SAMPLEGEN TOOL
"""
import csv
import json
import math
import subprocess
import sys
import tempfile
from pathlib import Path

DATE = "2024-06-01"
TRACES = ["GPS_Speed/Velocity", "GPS_Speed/Distance", "Accelerometer/AccelX"]
HEADER = ["Time", "GPS_Speed/Velocity [m/s]", "GPS_Speed/Distance [m]", "Accelerometer/AccelX [m/s²]"]


def run(*args):
    return subprocess.run([str(a) for a in args], check=True, capture_output=True, text=True).stdout


def read_csv(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    return rows[0], [[float(v) if v != "" else math.nan for v in r] for r in rows[1:]]


def close(a, b):
    return math.isclose(a, b, rel_tol=1e-12, abs_tol=1e-12)


def main():
    samplegen, tool = sys.argv[1], sys.argv[2]
    failures = []

    def check(cond, what):
        if not cond:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp) / "root"
        run(samplegen, "--out", root, "--date", DATE, "--logs", "1", "--minutes", "1", "--seed", "7")
        run(tool, "convert", root, DATE, 1)
        run(tool, "process", root, DATE, 1)
        dump = json.loads(run(tool, "dump", root / DATE / "LOG01" / "LOG01_out.mat", "--json"))["groups"]
        speed, accel = dump["GPS_Speed"], dump["Accelerometer"]

        # Full resolution: one row per sample of GPS_Speed, its own traces exactly as stored.
        full = Path(tmp) / "full.csv"
        run(tool, "export", root, DATE, 1, "csv", "--traces", ",".join(TRACES), "--out", full)
        header, rows = read_csv(full)
        check(header == HEADER, f"header {header}")
        check(len(rows) == speed["Time"]["len"], f"rows {len(rows)} != {speed['Time']['len']}")
        cols = list(zip(*rows))
        for i, name in ((0, "Time"), (1, "Velocity"), (2, "Distance")):
            ref = speed[name]
            valid = [v for v in cols[i] if not math.isnan(v)]
            check(close(cols[i][0], ref["first"]) and close(cols[i][-1], ref["last"]), f"{name} first/last")
            check(close(min(valid), ref["min"]) and close(max(valid), ref["max"]), f"{name} min/max")
        # AccelX comes from another group, interpolated: inside its own range, never invented.
        a = [v for v in cols[3] if not math.isnan(v)]
        check(len(a) > 0.9 * len(rows), "AccelX mostly present")
        check(accel["AccelX"]["min"] - 1e-9 <= min(a) and max(a) <= accel["AccelX"]["max"] + 1e-9, "AccelX range")

        # A grid of 0.25 s over a window: exact steps, both ends included.
        grid = Path(tmp) / "grid.csv"
        run(tool, "export", root, DATE, 1, "csv", "--traces", ",".join(TRACES), "--dt", "0.25",
            "--start", "10", "--end", "20", "--out", grid)
        header, rows = read_csv(grid)
        check(header == HEADER, f"grid header {header}")
        check(len(rows) == 41, f"grid rows {len(rows)}")
        check(all(close(r[0], 10 + 0.25 * i) for i, r in enumerate(rows)), "grid times")
        check(all(not math.isnan(v) for r in rows for v in r), "grid values present inside the log")
        # Distance grows along the drive.
        check(all(b[2] >= a[2] for a, b in zip(rows, rows[1:])), "distance ascending")

    for f in failures:
        print("FAILED:", f)
    print("csv interop:", "ok" if not failures else f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
