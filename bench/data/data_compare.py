"""Trace operations on 10 million samples (bench/data, same data formulas) against NumPy/SciPy,
run in turn (bench_common): each run of ours is one process of mv_bench_data over all of them,
each run of a peer the mean over calls filling BENCH_MIN_TIME.
  resample_linear_10M           interp_linear (order 1, sorted targets) vs numpy.interp
  smooth_moving_avg_301_10M     smooth_moving_avg window 301 vs scipy.ndimage.uniform_filter1d
                                (mode nearest, the same edge padding)
  smooth_median_5_10M           smooth_median window 5 vs scipy.signal.medfilt kernel 5
  sync_time_by_trace_1h         Datas_SyncTime_byTrace on two 1-hour recordings (360 000 grid
                                samples, 1000 shifts) vs the same scoring in NumPy
Usage: /usr/bin/python3 bench/data/data_compare.py BUILD_DIR"""
import os
import sys

import numpy as np
from scipy import ndimage, signal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_common import alternate, gbench_side, header, line, repeat_timed, signal_10m  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build"
header("trace operations, 10 M samples")
x, y, t = signal_10m()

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


r = alternate({
    "ours": gbench_side(os.path.join(build, "bench", "mv_bench_data"),
                        "ResampleLinear10M|SmoothMovingAvg10M/301|SmoothMedian5_10M|SyncTimeByTrace1h"),
    "interp": lambda: {"s": repeat_timed(lambda: np.interp(t, x, y))},
    "uniform": lambda: {"s": repeat_timed(lambda: ndimage.uniform_filter1d(y, 301, mode="nearest"))},
    "medfilt": lambda: {"s": repeat_timed(lambda: signal.medfilt(y, 5))},
    "sync": lambda: {"s": repeat_timed(sync)},
})
o = r["ours"]
line("resample_linear_10M", o["BM_ResampleLinear10M"], r["interp"]["s"])
line("smooth_moving_avg_301_10M", o["BM_SmoothMovingAvg10M"], r["uniform"]["s"])
line("smooth_median_5_10M", o["BM_SmoothMedian5_10M"], r["medfilt"]["s"])
line("sync_time_by_trace_1h", o["BM_SyncTimeByTrace1h"], r["sync"]["s"])
