"""Data-set files of 20 groups x 10 traces x 100 000 doubles (160 MB): our store and load
(`mv_bench_store serve`, one operation per request) against SciPy's savemat/loadmat of the same
data and against the floors, run in turn (bench_common). Every side writes a new file (earlier
outputs removed and the disk synced, untimed) and reads the same warm file.

  mat_store_160MB_cpu / _flushed    store vs scipy.io.savemat of the same dict of structs; the
                                    SciPy file is flushed after savemat (fsync timed apart)
  mat_store_vs_floor_cpu / _flushed store vs the same bytes written into a new file in the same
                                    4 MiB slices with the same flushing (the disk's floor)
  mat_load_160MB                    load vs scipy.io.loadmat(struct_as_record=False, squeeze_me=True)
  mat_load_vs_floor                 load vs the file read into memory that is already mapped
  mat_load_vs_fresh_read            load vs the file read into new memory (the floor plus mapping
                                    that memory: where page faults are dear, they bound both sides)
  mat_load_vs_library               load (direct reader) vs the same file through libmatio
Usage: /usr/bin/python3 bench/store/mat_compare.py BUILD_DIR   (Debian's interpreter, which has SciPy)"""
import os
import sys
import tempfile
import time

import numpy as np
import scipy.io as sio

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_common import Server, alternate, call_timed, fresh, fsync_path, header, line  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else "build"
header("data-set files, 160 MB")
k = np.arange(100_000, dtype=np.float64)
data = {f"Group{g:02}": {f"Trace{t:02}": np.sin(0.001 * k + g + 0.1 * t) for t in range(10)} for g in range(20)}
srv = Server([os.path.join(build, "bench", "mv_bench_store"), "serve"])

with tempfile.TemporaryDirectory() as tmp:
    ours_mat, floor_mat, scipy_mat = (os.path.join(tmp, n) for n in ("ours.mat", "floor.mat", "scipy.mat"))

    def scipy_store():
        r = call_timed(lambda: sio.savemat(scipy_mat, data))
        t0 = time.perf_counter()
        fsync_path(scipy_mat)
        r["flush"] = time.perf_counter() - t0
        r["wall"] += r["flush"]
        return r

    s = alternate({"ours": lambda: srv.ask("store", ours_mat),
                   "floor": lambda: srv.ask("floor_write", floor_mat),
                   "peer": scipy_store},
                  before_each=lambda _: fresh(ours_mat, floor_mat, scipy_mat))
    line("mat_store_160MB_cpu", s["ours"]["cpu"], s["peer"]["cpu"])
    line("mat_store_160MB_flushed", s["ours"]["wall"], s["peer"]["wall"])
    line("mat_store_vs_floor_cpu", s["ours"]["cpu"], s["floor"]["cpu"])
    line("mat_store_vs_floor_flushed", s["ours"]["wall"], s["floor"]["wall"])

    srv.ask("store", ours_mat)  # the one file every load reads, in the page cache
    l = alternate({"ours": lambda: srv.ask("load", ours_mat),
                   "floor": lambda: srv.ask("floor_read", ours_mat),
                   "fresh": lambda: srv.ask("read_fresh", ours_mat),
                   "library": lambda: srv.ask("load_library", ours_mat),
                   "peer": lambda: call_timed(lambda: sio.loadmat(ours_mat, struct_as_record=False, squeeze_me=True))})
    line("mat_load_160MB", l["ours"]["wall"], l["peer"]["wall"])
    line("mat_load_vs_floor", l["ours"]["wall"], l["floor"]["wall"])
    line("mat_load_vs_fresh_read", l["ours"]["wall"], l["fresh"]["wall"])
    line("mat_load_vs_library", l["ours"]["wall"], l["library"]["wall"])
srv.close()
