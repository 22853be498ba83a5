#!/usr/bin/env bash
# Side-by-side comparisons of our benchmarks with peers, measured in the same run.
# Prints one line per comparison: name ours=<s> peer=<s> ratio=<peer/ours>.
#   resample_linear_10M      interp_linear (order 1, sorted targets) vs numpy.interp,
#                            10 M samples onto 10 M targets, identical data formulas
#   downsample_minmaxavg_10M downsample_minmaxavg to 3000 points vs one plain pass
#                            (min, max, sum) over the same 10 M samples; that pass is bound
#                            by its serial sum (see chart_minmaxavg_vs_memory_pass below)
# Times are the best of REPS runs on each side. Usage: bench/compare.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
REPS="${REPS:-5}"
PY=/usr/bin/python3  # Debian's interpreter, which has NumPy
export PYTHONPATH="$PWD/bench${PYTHONPATH:+:$PYTHONPATH}"  # bench_common.py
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
import sys
import numpy as np
from bench_common import best_times, line, signal_10m, timed

best = best_times(sys.argv[1], short_names=True)
reps = int(sys.argv[2])
x, y, t = signal_10m()
line("resample_linear_10M", best["BM_ResampleLinear10M"], timed(lambda: np.interp(t, x, y), reps))
line("downsample_minmaxavg_10M", best["BM_DownsampleMinMaxAvg10M"], best["BM_PlainPass10M"])
PYEOF

# Trace operations (bench/data/bench_trace_ops.cpp), same data formulas:
#   smooth_moving_avg_w3_vs_w301  smooth_moving_avg with window 3 (ours) against window 301
#                                 (peer) over 10 M samples: ratio = t301 / t3, cost must not
#                                 grow with the window
#   smooth_moving_avg_301_10M     window 301 vs scipy.ndimage.uniform_filter1d (mode nearest,
#                                 the same edge padding)
#   smooth_median_5_10M           smooth_median window 5 vs scipy.signal.medfilt kernel 5
#   sync_time_by_trace_1h         Datas_SyncTime_byTrace on two 1-hour recordings (360 000
#                                 grid samples, 1000 shifts) vs the same scoring in NumPy
json2="$(mktemp)"
trap 'rm -f "$json" "$json2"' EXIT
"$BENCH" --benchmark_filter='SmoothMovingAvg10M|SmoothMedian5_10M|SyncTimeByTrace1h' \
  --benchmark_repetitions="$REPS" --benchmark_format=json --benchmark_out="$json2" \
  --benchmark_out_format=json >/dev/null 2>&1

"$PY" - "$json2" "$REPS" <<'PYEOF'
import sys
import numpy as np
from scipy import ndimage, signal
from bench_common import best_times, line, signal_10m, timed

best = best_times(sys.argv[1])
reps = int(sys.argv[2])
x, y, _ = signal_10m()

t3 = best["BM_SmoothMovingAvg10M/3/real_time"]
t301 = best["BM_SmoothMovingAvg10M/301/real_time"]
line("smooth_moving_avg_w3_vs_w301", t3, t301)
line("smooth_moving_avg_301_10M", t301, timed(lambda: ndimage.uniform_filter1d(y, 301, mode="nearest"), reps))
line("smooth_median_5_10M", best["BM_SmoothMedian5_10M/real_time"], timed(lambda: signal.medfilt(y, 5), reps))

# Two one-hour recordings at 100 Hz, the second 1.23 s later, as in the benchmark.
s = np.arange(360_001, dtype=np.float64) * 0.01
v = 20 + 10 * np.sin(0.05 * s) + 3 * np.sin(0.9 * s) + np.sin(7.0 * s)
def sync():
    t1, t2 = s, s + 1.23
    start, end = max(t1[0], t2[0], 0.0), min(t1[-1], t2[-1])
    m = int((end - start) / 0.01)
    grid = np.linspace(start, end, m)
    a, b = np.interp(grid, t1, v), np.interp(grid, t2, v)
    L, K = len(grid), 500
    errs = []
    for kk in range(-K, K):
        q = abs(kk)
        if kk > 0:
            errs.append(np.mean(np.abs(a[q + 1:L - q] - b[q + 1 + kk:L - q + kk])))
        else:
            errs.append(np.mean(np.abs(a[q + 1 + q:L] - b[q + 1:L - q])))
    return -0.01 * (int(np.argmin(errs)) - K)
line("sync_time_by_trace_1h", best["BM_SyncTimeByTrace1h/real_time"], timed(sync, reps))
PYEOF

# Data-set files (bench/store/mat_bench.cpp), 20 groups x 10 traces x 100 000 doubles (160 MB):
#   mat_store_160MB     mat_write_dataset (temporary file, flush, rename) vs scipy.io.savemat of
#                       the same dict of structs followed by the same flush of the file
#   mat_load_160MB      mat_read_dataset vs scipy.io.loadmat(struct_as_record=False, squeeze_me=True)
#   mat_store_vs_write  store vs the file's bytes written with one write() and flushed (ratio >= 0.67
#                       means store costs at most 1.5 times the disk limit)
#   mat_load_vs_read    load vs the file read with one read() into a fresh buffer
#   mat_load_vs_library load (direct reader) vs the same file through the general libmatio path
# Chart data (bench/store/plot_bench.cpp), getPlotData min/max/avg to 3000 points, 10 M samples:
#   chart_minmaxavg_vs_plain_pass   whole group vs one plain pass (min, max, sum) over the same
#                                   samples; that pass is bound by its serial sum, not by memory
#   chart_minmaxavg_vs_memory_pass  whole group vs the same pass with independent accumulators
#                                   (memory bandwidth, the real floor)
#   chart_minmaxavg_1pct_window     a 1% time window vs the whole group (ratio >= 50: at most 2%)
STORE_BENCH="$BUILD_DIR/bench/mv_bench_store"
if [[ -x "$STORE_BENCH" ]]; then
  json3="$(mktemp)"
  "$STORE_BENCH" --benchmark_repetitions="$REPS" --benchmark_format=json --benchmark_out="$json3" \
    --benchmark_out_format=json >/dev/null 2>&1
  "$PY" - "$json3" "$REPS" <<'PYEOF'
import os, sys, tempfile, time
import numpy as np
import scipy.io as sio
from bench_common import best_times, line

best = best_times(sys.argv[1], short_names=True)
reps = int(sys.argv[2])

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
line("mat_load_vs_library", best["BM_MatLoad"], best["BM_MatLoadLibrary"])
full = best_times(sys.argv[1])
chart = full["BM_PlotMinMaxAvg10M/0"]
line("chart_minmaxavg_vs_plain_pass", chart, best["BM_PlainPass10M"])
line("chart_minmaxavg_vs_memory_pass", chart, best["BM_MemoryPass10M"])
line("chart_minmaxavg_1pct_window", full["BM_PlotMinMaxAvg10M/1"], chart)
PYEOF
  rm -f "$json3"
fi

# Raw-log conversion (bench/formats/convert_bench.cpp), a 60-minute 400 Hz version-6 log:
#   convert_v6_60min    the whole process `morvane-tool convert ROOT DATE 1` (best of REPS) against
#                       reading the raw file plus writing a MAT file of the same data set, measured
#                       by the benchmark in the same run (ratio >= 0.5 means at most twice the floor)
FORMATS_BENCH="$BUILD_DIR/bench/mv_bench_formats"
TOOL="$BUILD_DIR/morvane-tool"
if [[ -x "$FORMATS_BENCH" && -x "$TOOL" ]]; then
  json4="$(mktemp)"
  "$FORMATS_BENCH" --benchmark_filter='ConvertV6VsReadAndStore' --benchmark_format=json --benchmark_out="$json4" \
    --benchmark_out_format=json >/dev/null 2>&1
  root="${TMPDIR:-/tmp}/mv_bench_convert/root"
  best_tool=$("$PY" - "$TOOL" "$root" "$REPS" <<'PYEOF'
import subprocess, sys
from bench_common import timed
tool, root, reps = sys.argv[1], sys.argv[2], int(sys.argv[3])
run = lambda: subprocess.run([tool, "convert", root, "2024-06-01", "1"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(timed(run, reps))
PYEOF
)
  "$PY" - "$json4" "$best_tool" <<'PYEOF'
import json, sys
doc = json.load(open(sys.argv[1]))
floor = min(b["read_store_s"] for b in doc["benchmarks"] if "read_store_s" in b)
ours = float(sys.argv[2])
print(f"convert_v6_60min ours={ours:.6f} peer={floor:.6f} ratio={floor / ours:.3f}")
PYEOF
  rm -f "$json4"
fi

# Browser bridge (bench/web/bridge_bench.sh), the npm Socket.IO client over websocket sending
# "state" "get_state" commands through the whole bridge of the built program (client -> web
# server -> state-vector service -> result -> client) against the npm Socket.IO server in Node
# answering the same command with the same content:
#   web_bridge_rate            seconds per command with 64 in flight (ratio >= 1: our throughput
#                              at least Node's)
#   web_bridge_latency_median  median round trip, one command at a time
if [[ -x "$BUILD_DIR/morvane" && -d web/node_modules/socket.io ]]; then
  REPS="$REPS" bench/web/bridge_bench.sh "$BUILD_DIR"
fi

# Import of a 60-minute raw log (bench/logfiles/import_bench.sh): `morvane-tool import` (64 KiB
# chunks with progress, flushed, renamed into place) against `cp` + `sync` of the same file,
# alternating, median of 7:
#   import_60min  ratio >= 0.8: our copy at least 0.8x the throughput of cp
if [[ -x "$BUILD_DIR/morvane-tool" ]]; then
  bench/logfiles/import_bench.sh "$BUILD_DIR" | tail -1
fi

# Data-history database of 1 million rows (bench/formats/datahist_bench.sh): `morvane-tool dump
# FILE.db --json` (ordered read, scaling, derived traces, statistics) against the sqlite3 command
# line printing the same ordered rows, alternating, median of 5:
#   datahist_load_1M  ratio = sqlite3 time / ours (whole processes, start-up included)
if [[ -x "$BUILD_DIR/morvane-tool" ]] && command -v sqlite3 >/dev/null; then
  bench/formats/datahist_bench.sh "$BUILD_DIR" | tail -1
fi

# GPX export of a processed 60-minute log (bench/exports/gpx_bench.sh): `morvane-tool export ...
# gpx` (load the GPS traces, write 3600 points, flushed, renamed into place) against gpsbabel
# converting that GPX to GPX, alternating, median of 9:
#   gpx_export_60min  ratio = gpsbabel time / ours (whole processes, start-up included)
if [[ -x "$BUILD_DIR/morvane-tool" ]] && command -v gpsbabel >/dev/null; then
  bench/exports/gpx_bench.sh "$BUILD_DIR" | tail -1
fi

# Chart requests (bench/web/chart_bench.sh): "rqst_data_plot" of 2000 points over a selected log
# of one 10-million-sample group, from the npm Socket.IO client over websocket through the
# client's own logfile service, against the same getPlotData call in-process on the same file
# (bench/services/chart_bench.cpp):
#   web_chart_latency_median  median round trip (target ratio >= 0.5: at most twice in-process)
#   web_chart_latency_p95     95th percentile round trip
#   web_chart_concurrent      10 clients x 100 requests at once: wall time vs 1000 in-process calls
#                             in a row, with answered/lost counts and the throughput
if [[ -x "$BUILD_DIR/morvane" && -x "$BUILD_DIR/bench/mv_bench_services" && -d web/node_modules/socket.io-client ]]; then
  bench/web/chart_bench.sh "$BUILD_DIR"
fi

# Progressive loading (bench/web/progressive_load_bench.sh): a processed 60-minute log with the
# IMU at 400 Hz (148 MB) loaded into the logdata service by the npm Socket.IO client, with
# "first_groups" (ours) against a plain load (peer), alternating, best of 3:
#   logdata_first_chart  load request to the first chart's answer (how much sooner)
#   logdata_whole_load   load request to the final "ok" (what the steps cost; target ratio >= 0.8)
if [[ -x "$BUILD_DIR/morvane" && -x "$BUILD_DIR/morvane-samplegen" && -d web/node_modules/socket.io-client ]]; then
  bench/web/progressive_load_bench.sh "$BUILD_DIR" | grep -v '^#'
fi

# Laps of a 60-minute log (bench/tracks/laps_bench.cpp): FindLaps over 36 000 positions with
# 40 laps, each crossing refined on a 1 ms grid, against one plain pass computing the distance
# of every position to gate A (same data):
#   find_laps_60min  target: ours under 20 ms, ratio >= 0.2 (at most 5x the plain pass)
# Laps by distance (bench/tracks/lap_align_bench.cpp): 20 laps of 90 s with positions at 40 Hz
# turned into distance driven and aligned on a 1 m grid with their delta-times against the
# fastest, against one plain linear resampling pass of the same positions:
#   lap_align_20laps  target: ours under 50 ms, ratio >= 0.33 (at most 3x the plain pass)
if [[ -x "$BUILD_DIR/bench/mv_bench_tracks" ]]; then
  json_laps="$(mktemp)"
  "$BUILD_DIR/bench/mv_bench_tracks" --benchmark_repetitions="$REPS" --benchmark_format=json \
    --benchmark_out="$json_laps" --benchmark_out_format=json >/dev/null 2>&1
  "$PY" - "$json_laps" <<'PYEOF'
import sys
from bench_common import best_times, line

best = best_times(sys.argv[1], short_names=True)
line("find_laps_60min", best["BM_FindLaps60min"], best["BM_PositionsPlainPass60min"])
line("lap_align_20laps", best["BM_LapAlignByDistance20Laps"], best["BM_LapResamplePlainPass20Laps"])
PYEOF
  rm -f "$json_laps"
fi

# Navigation fusion of a 60-minute car log (bench/processing/nav_bench.cpp): Process_Nav with
# the "INS" grid at 40 Hz (144 000 samples; references, integration, analysis and "VDY")
# against one plain pass of INS_Step over the same sensor samples (the state propagation alone):
#   process_nav_60min  target: ours under 0.5 s; ratio = propagation pass / ours
if [[ -x "$BUILD_DIR/bench/mv_bench_processing" ]]; then
  json_nav="$(mktemp)"
  "$BUILD_DIR/bench/mv_bench_processing" --benchmark_filter='ProcessNav_60min|NavFloor' \
    --benchmark_repetitions="$REPS" --benchmark_format=json --benchmark_out="$json_nav" \
    --benchmark_out_format=json >/dev/null 2>&1
  "$PY" - "$json_nav" <<'PYEOF'
import sys
from bench_common import best_times, line

best = best_times(sys.argv[1], short_names=True)
line("process_nav_60min", best["BM_ProcessNav_60min"], best["BM_NavFloor_PropagationOnly_60min"])
PYEOF
  rm -f "$json_nav"
fi
