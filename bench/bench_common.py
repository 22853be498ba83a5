"""The measuring method shared by every comparison in bench/.

Ours and the other side (a peer program or library, or a floor doing the least work the result
needs) run in turn, A B A B ..., so a drift of the machine's speed touches both alike. Each side
first runs once untimed (caches, page cache, loaders warm on both sides; dropping the page cache
needs root), then RUNS timed runs (env BENCH_RUNS, default and least 7). Every figure is printed
as median[min-max] in seconds, and the ratio is median(other) / median(ours): above 1 ours is
faster. Where files are written, the CPU work and the time until the file is on disk are printed
as two lines (…_cpu: user + system seconds of the side; …_flushed: wall seconds including the
flush), so a flush that overlaps the copying is not mistaken for cheaper CPU work, nor the other way.

Sides are callables returning a dict of metric -> seconds (or one float: metric "s")."""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

RUNS = max(7, int(os.environ.get("BENCH_RUNS", "7")))
# Least time of one run of a micro benchmark (Google Benchmark's --benchmark_min_time, and the
# repeat loop of the Python peers): a run is the mean over as many calls as fill it.
MIN_TIME = float(os.environ.get("BENCH_MIN_TIME", "0.3"))

_UNIT = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def _as_dict(r):
    return r if isinstance(r, dict) else {"s": float(r)}


def alternate(sides, runs=RUNS, before_each=None):
    """Runs the sides (dict label -> callable) in turn: one untimed round, then runs timed rounds.

    before_each(label), when given, runs untimed before every call (fresh folders, a sync).
    Returns {label: {metric: [seconds per run]}}."""
    samples = {label: {} for label in sides}
    for r in range(runs + 1):
        for label, fn in sides.items():
            if before_each:
                before_each(label)
            out = _as_dict(fn())
            if r == 0:
                continue
            for metric, v in out.items():
                samples[label].setdefault(metric, []).append(v)
    return samples


def spread(xs):
    """median[min-max] of the runs."""
    return f"{statistics.median(xs):.6f}[{min(xs):.6f}-{max(xs):.6f}]"


def line(name, ours, other, note=""):
    """One comparison: name ours=median[min-max] peer=median[min-max] ratio=median(peer)/median(ours)."""
    ratio = statistics.median(other) / statistics.median(ours)
    print(f"{name} ours={spread(ours)} peer={spread(other)} ratio={ratio:.3f}{' ' + note if note else ''}", flush=True)


def call_timed(fn):
    """One call of fn: {"wall": seconds, "cpu": user + system seconds of this process (all threads)}."""
    c0, t0 = time.process_time(), time.perf_counter()
    fn()
    return {"wall": time.perf_counter() - t0, "cpu": time.process_time() - c0}


def repeat_timed(fn, min_time=MIN_TIME):
    """Mean wall seconds of fn over as many calls as fill min_time (at least one)."""
    n, t0 = 0, time.perf_counter()
    while True:
        fn()
        n += 1
        elapsed = time.perf_counter() - t0
        if elapsed >= min_time:
            return elapsed / n


def run_process(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw):
    """One whole process: {"wall": seconds, "cpu": its user + system seconds}. Fails on a non-zero exit."""
    t0 = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=stdout, stderr=stderr, **kw)
    _, status, ru = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode != 0:
        sys.exit(f"{cmd[0]} failed with exit status {p.returncode}")
    return {"wall": wall, "cpu": ru.ru_utime + ru.ru_stime}


def _gbench_runs(binary, bench_filter, env, min_time):
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([binary, f"--benchmark_filter={bench_filter}", f"--benchmark_min_time={min_time}",
                        f"--benchmark_out={out.name}", "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True,
                       env={**os.environ, **(env or {})})
        doc = json.load(open(out.name))
    return [b for b in doc["benchmarks"] if b.get("run_type") == "iteration"]


def gbench_counters(binary, bench_filter, env=None):
    """One run of one Google Benchmark benchmark that times its sides itself: its user counters."""
    runs = _gbench_runs(binary, bench_filter, env, MIN_TIME)
    if len(runs) != 1 or "error_occurred" in runs[0]:
        sys.exit(f"{binary} {bench_filter}: {runs}")
    return runs[0]


def gbench_once(binary, bench_filter, env=None, short_names=True, min_time=MIN_TIME):
    """One run of a Google Benchmark binary over the benchmarks bench_filter matches.

    Returns {name: real seconds per iteration}; with short_names the name is cut at its first "/"
    unless two benchmarks would then share it."""
    full = {b["run_name"]: b["real_time"] * _UNIT[b["time_unit"]]
            for b in _gbench_runs(binary, bench_filter, env, min_time)}
    if not short_names:
        return full
    short = {}
    for name, t in full.items():
        key = name.split("/")[0]
        short[key if sum(n.split("/")[0] == key for n in full) == 1 else name] = t
    return short


def gbench_side(binary, bench_filter, env=None):
    """A side for alternate(): one run of the binary, every matched benchmark a metric."""
    return lambda: gbench_once(binary, bench_filter, env)


class Server:
    """A benchmark program kept running between runs (its data set made once): one request line
    in, one JSON line of figures out."""

    def __init__(self, cmd):
        self.p = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.ask("ping")

    def ask(self, *words):
        self.p.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.p.stdin.flush()
        reply = self.p.stdout.readline()
        answer = json.loads(reply) if reply else {"error": "the program ended"}
        if "error" in answer:
            sys.exit(f"{self.p.args[0]} {' '.join(map(str, words))}: {answer['error']}")
        return answer

    def close(self):
        self.p.stdin.close()
        self.p.wait()


def fsync_path(path):
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def fresh(*paths):
    """Removes earlier outputs and flushes the page cache's dirty pages, untimed: every timed write
    starts with no old file to replace and no writeback of the other side still running."""
    for p in paths:
        try:
            os.unlink(p)
        except FileNotFoundError:
            pass
    os.sync()


def load_average():
    return os.getloadavg()[0]


def header(what):
    """The first line of a comparison script: method, runs and the machine's load."""
    print(f"# {what}: {RUNS} alternating runs each after one untimed, median[min-max] seconds, "
          f"ratio = peer / ours; load average {load_average():.1f} on {os.cpu_count()} cores", flush=True)


def signal_10m():
    """The data of bench/data/bench_data_sets.hpp: source times x, signal y, target times t."""
    n = 10_000_000
    k = np.arange(n, dtype=np.float64)
    x = k * 0.001 + 0.0003 * np.sin(k)
    y = np.sin(0.7 * x) + 0.1 * np.cos(13.0 * x)
    t = k * 0.001 + 0.0005
    return x, y, t
