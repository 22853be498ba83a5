#!/usr/bin/env bash
# Side-by-side comparisons of our benchmarks with peers, measured in the same run.
# Prints one line per comparison: name ours=<s> peer=<s> ratio=<peer/ours>.
#   resample_linear_10M      interp_linear (order 1, sorted targets) vs numpy.interp,
#                            10 M samples onto 10 M targets, identical data formulas
#   downsample_minmaxavg_10M downsample_minmaxavg to 3000 points vs one plain pass
#                            (min, max, sum) over the same 10 M samples
# Times are the best of REPS runs on each side. Usage: bench/compare.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
REPS="${REPS:-5}"
PY=/usr/bin/python3  # Debian's interpreter, which has NumPy
BENCH="$BUILD_DIR/bench/mv_bench_data"
if [[ ! -x "$BENCH" ]]; then
  echo "missing $BENCH (build the target mv_bench_data first)" >&2
  exit 1
fi

json="$(mktemp)"
trap 'rm -f "$json"' EXIT
"$BENCH" --benchmark_filter='ResampleLinear10M|DownsampleMinMaxAvg10M|PlainPass10M' \
  --benchmark_repetitions="$REPS" --benchmark_format=json --benchmark_out="$json" \
  --benchmark_out_format=json >/dev/null 2>&1

"$PY" - "$json" "$REPS" <<'PYEOF'
import json, sys, time
import numpy as np

doc = json.load(open(sys.argv[1]))
reps = int(sys.argv[2])
unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
best = {}
for b in doc["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].split("/")[0]
    t = b["real_time"] * unit[b["time_unit"]]
    best[name] = min(best.get(name, t), t)

# The same data as bench/data/bench_data_sets.hpp.
n = 10_000_000
k = np.arange(n, dtype=np.float64)
x = k * 0.001 + 0.0003 * np.sin(k)
y = np.sin(0.7 * x) + 0.1 * np.cos(13.0 * x)
t = k * 0.001 + 0.0005
peer = float("inf")
for _ in range(reps):
    t0 = time.perf_counter()
    out = np.interp(t, x, y)
    peer = min(peer, time.perf_counter() - t0)

def line(name, ours, other):
    print(f"{name} ours={ours:.6f} peer={other:.6f} ratio={other / ours:.3f}")

line("resample_linear_10M", best["BM_ResampleLinear10M"], peer)
line("downsample_minmaxavg_10M", best["BM_DownsampleMinMaxAvg10M"], best["BM_PlainPass10M"])
PYEOF

# Data-set files (bench/store/mat_bench.cpp), 20 groups x 10 traces x 100 000 doubles (160 MB):
#   mat_store_160MB     mat_write_dataset (temporary file, flush, rename) vs scipy.io.savemat of
#                       the same dict of structs followed by the same flush of the file
#   mat_load_160MB      mat_read_dataset vs scipy.io.loadmat(struct_as_record=False, squeeze_me=True)
#   mat_store_vs_write  store vs the file's bytes written with one write() and flushed (ratio >= 0.67
#                       means store costs at most 1.5 times the disk limit)
#   mat_load_vs_read    load vs the file read with one read() into a fresh buffer
STORE_BENCH="$BUILD_DIR/bench/mv_bench_store"
if [[ -x "$STORE_BENCH" ]]; then
  json3="$(mktemp)"
  "$STORE_BENCH" --benchmark_repetitions="$REPS" --benchmark_format=json --benchmark_out="$json3" \
    --benchmark_out_format=json >/dev/null 2>&1
  "$PY" - "$json3" "$REPS" <<'PYEOF'
import json, os, sys, tempfile, time
import numpy as np
import scipy.io as sio

doc = json.load(open(sys.argv[1]))
reps = int(sys.argv[2])
unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
best = {}
for b in doc["benchmarks"]:
    if b.get("run_type") != "iteration":
        continue
    name = b["run_name"].split("/")[0]
    t = b["real_time"] * unit[b["time_unit"]]
    best[name] = min(best.get(name, t), t)

def line(name, ours, other):
    print(f"{name} ours={ours:.6f} peer={other:.6f} ratio={other / ours:.3f}")

k = np.arange(100_000, dtype=np.float64)
data = {f"Group{g:02}": {f"Trace{t:02}": np.sin(0.001 * k + g + 0.1 * t) for t in range(10)} for g in range(20)}
with tempfile.TemporaryDirectory() as tmp:
    path = os.path.join(tmp, "scipy.mat")
    t_store = t_load = float("inf")
    for _ in range(reps):
        t0 = time.perf_counter()
        sio.savemat(path, data)
        fd = os.open(path, os.O_RDONLY)
        os.fsync(fd)
        os.close(fd)
        t_store = min(t_store, time.perf_counter() - t0)
        t0 = time.perf_counter()
        sio.loadmat(path, struct_as_record=False, squeeze_me=True)
        t_load = min(t_load, time.perf_counter() - t0)

line("mat_store_160MB", best["BM_MatStore"], t_store)
line("mat_load_160MB", best["BM_MatLoad"], t_load)
line("mat_store_vs_write", best["BM_MatStore"], best["BM_RawWrite"])
line("mat_load_vs_read", best["BM_MatLoad"], best["BM_RawRead"])
PYEOF
  rm -f "$json3"
fi
