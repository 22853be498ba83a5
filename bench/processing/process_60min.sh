#!/usr/bin/env bash
# Processing of a 60-minute sample log (GPS 10 Hz, IMU 400 Hz) with `morvane-tool process`:
# prints the step timer of the run, the sum of the steps, the whole command's wall time and
# the rest (loading LOG01.mat, storing LOG01_out.mat and the parameter files, start-up), the
# inertial steps' share of the steps, and the ratio of the steps to loading the converted file
# they work on (mv_bench_processing BM_LoadConverted on the same file; target <= 1). The command
# and the load benchmark run in turn after one untimed run each (bench/bench_common.py), figures
# as median[min-max]; the step list printed is that of the last run.
# The log is generated and converted once into a temporary folder (or KEEP_DIR).
# Usage: bench/processing/process_60min.sh [BUILD_DIR] [CONFIG]   (CONFIG default: default;
# BENCH_RUNS, default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
CONFIG="${2:-default}"
TOOL="$BUILD_DIR/morvane-tool"
GEN="$BUILD_DIR/morvane-samplegen"
LOADBENCH="$BUILD_DIR/bench/mv_bench_processing"
for exe in "$TOOL" "$GEN" "$LOADBENCH"; do
  [[ -x "$exe" ]] || { echo "missing $exe (build morvane-tool, morvane-samplegen and mv_bench_processing first)" >&2; exit 1; }
done

dir="${KEEP_DIR:-$(mktemp -d)}"
[[ -n "${KEEP_DIR:-}" ]] || trap 'rm -rf "$dir"' EXIT
root="$dir/logfiles"
date_str=2024-06-01
if [[ ! -f "$root/$date_str/LOG01.mat" ]]; then
  "$GEN" --out "$root" --date "$date_str" --logs 1 --minutes 60 --rate-imu 400 >/dev/null
  "$TOOL" convert "$root" "$date_str" 1 >/dev/null
fi
ls -l "$root/$date_str/LOG01.mat" | awk '{printf "converted file: %.1f MB\n", $5 / 1e6}'

/usr/bin/python3 - "$TOOL" "$LOADBENCH" "$root" "$date_str" "$CONFIG" "$dir" <<'PYEOF'
import os, re, shutil, statistics, sys
sys.path.insert(0, "bench")
from bench_common import RUNS, alternate, gbench_once, header, line, run_process, spread

tool, loadbench, root, date, config, tmp = sys.argv[1:7]
converted = f"{root}/{date}/LOG01.mat"

def process():
    shutil.rmtree(f"{root}/{date}/LOG01", ignore_errors=True)  # every run is a first processing
    with open(f"{tmp}/process.txt", "w") as out:
        r = run_process([tool, "process", root, date, "1", "--config", config], stdout=out, stderr=out)
    steps = imu = 0.0
    for l in open(f"{tmp}/process.txt", encoding="utf-8", errors="replace"):
        m = re.match(r"- (ProcessDataFunc - \S+|ProcessMain - .+): ([0-9.]+) (ms|s|min)$", l.strip())
        if m:
            secs = float(m.group(2)) * {"ms": 1e-3, "s": 1.0, "min": 60.0}[m.group(3)]
            steps += secs
            if re.search(r"Process_AGM(_Pre)?$", m.group(1)):
                imu += secs
    shutil.copy(f"{tmp}/process.txt", f"{tmp}/last.txt")
    return {"wall": r["wall"], "steps": steps, "imu": imu}

# The loader prints its progress lines on standard output; gbench_once discards them.
header(f"processing of a 60-minute log, config {config}")
s = alternate({"process": process,
               "load": lambda: gbench_once(loadbench, "^BM_LoadConverted", env={"MV_BENCH_CONVERTED": converted})})
p, load = s["process"], s["load"]["BM_LoadConverted"]
for l in open(f"{tmp}/last.txt", encoding="utf-8", errors="replace"):
    if l.startswith("- ProcessDataFunc") or "steps not part of this build" in l:
        print(l.rstrip())
rest = [w - st for w, st in zip(p["wall"], p["steps"])]
print(f"processing steps: {spread(p['steps'])} s  whole command: {spread(p['wall'])} s  load/store/other: {spread(rest)} s")
share = [100 * i / st for i, st in zip(p["imu"], p["steps"])]
print(f"inertial steps (Process_AGM_Pre + Process_AGM): {spread(p['imu'])} s = {statistics.median(share):.1f} % of the steps")
print(f"loading the converted file: {spread(load)} s")
line("process_steps_vs_load", p["steps"], load, "(ratio = loading / steps; target >= 1)")
line("process_imu_steps_vs_load", p["imu"], load)
PYEOF
