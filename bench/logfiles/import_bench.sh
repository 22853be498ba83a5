#!/usr/bin/env bash
# Import of a 60-minute raw log (GPS 10 Hz, IMU 400 Hz) with `morvane-tool import` against `cp`
# of the same file, whole processes in turn (bench/bench_common.py). Both sides leave a flushed
# new file: ours copies in 64 KiB chunks with progress and an fsync before the rename; the peer
# is `cp` followed by `sync FILE`. Fresh folders and a sync before every run (untimed), the
# source in the page cache. Prints import_60min_cpu (user + system seconds of the processes) and
# import_60min_flushed (wall seconds until the file is on disk).
# Usage: bench/logfiles/import_bench.sh [BUILD_DIR]   (BENCH_RUNS, default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
TOOL="$BUILD_DIR/morvane-tool"
GEN="$BUILD_DIR/morvane-samplegen"
for exe in "$TOOL" "$GEN"; do
  [[ -x "$exe" ]] || { echo "missing $exe (build morvane-tool and morvane-samplegen first)" >&2; exit 1; }
done
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$GEN" --out "$dir/sd" --date 2024-06-01 --logs 1 --minutes 60 --rate-imu 400 >/dev/null
src="$dir/sd/2024-06-01/LOG01.qdl"
cat "$src" >/dev/null  # page cache
ls -l "$src" | awk '{printf "raw log: %.1f MB\n", $5 / 1e6}'

/usr/bin/python3 - "$TOOL" "$src" "$dir" <<'PYEOF'
import filecmp, os, shutil, sys
sys.path.insert(0, "bench")
from bench_common import alternate, header, line, run_process

tool, src, tmp = sys.argv[1:4]
root, cp_dir = f"{tmp}/root", f"{tmp}/cp"

def fresh(side):  # the side's earlier output gone, nothing of the other side still being written
    if side == "ours":
        shutil.rmtree(root, ignore_errors=True)
    else:
        shutil.rmtree(cp_dir, ignore_errors=True)
        os.makedirs(cp_dir)
    os.sync()

def peer():
    r = run_process(["cp", src, f"{cp_dir}/LOG01.qdl"])
    flush = run_process(["sync", f"{cp_dir}/LOG01.qdl"])
    return {"cpu": r["cpu"], "wall": r["wall"] + flush["wall"]}

header("import of a 60-minute raw log")
s = alternate({"ours": lambda: run_process([tool, "import", root, "2024-06-01", src]), "peer": peer}, before_each=fresh)
if not filecmp.cmp(src, f"{root}/2024-06-01/LOG01.qdl", shallow=False):
    sys.exit("import differs from the source")
line("import_60min_cpu", s["ours"]["cpu"], s["peer"]["cpu"])
line("import_60min_flushed", s["ours"]["wall"], s["peer"]["wall"])
PYEOF
