"""Helpers shared by the peer comparisons of bench/compare.sh."""
import json
import time

import numpy as np

_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def best_times(path, short_names=False):
    """Best real time in seconds per benchmark of a Google Benchmark JSON file.

    With short_names the key is the benchmark name up to its first "/"."""
    best = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"].split("/")[0] if short_names else b["run_name"]
        t = b["real_time"] * _UNIT[b["time_unit"]]
        best[name] = min(best.get(name, t), t)
    return best


def timed(fn, reps):
    """Best wall time of reps calls of fn."""
    t_best = float("inf")
    for _ in range(reps):
        t0 = time.perf_counter()
        fn()
        t_best = min(t_best, time.perf_counter() - t0)
    return t_best


def line(name, ours, other):
    print(f"{name} ours={ours:.6f} peer={other:.6f} ratio={other / ours:.3f}")


def signal_10m():
    """The data of bench/data/bench_data_sets.hpp: source times x, signal y, target times t."""
    n = 10_000_000
    k = np.arange(n, dtype=np.float64)
    x = k * 0.001 + 0.0003 * np.sin(k)
    y = np.sin(0.7 * x) + 0.1 * np.cos(13.0 * x)
    t = k * 0.001 + 0.0005
    return x, y, t
