#!/usr/bin/env bash
# GPX export of a processed 60-minute log (GPS 10 Hz, IMU 400 Hz): `morvane-tool export ROOT DATE
# 1 gpx --out FILE` (loads the processed log's GPS traces, writes 3600 track points) against
# gpsbabel converting that same GPX file to GPX (`gpsbabel -i gpx -f FILE -o gpx -F OUT`: parse
# and write the same points). Whole processes in turn (bench/bench_common.py), with the start-up
# of `morvane-tool --help` as a third side for reference. Prints gpx_export_60min (wall seconds),
# gpx_export_60min_cpu (user + system) and gpx_export_60min_vs_start_up.
# Usage: bench/exports/gpx_bench.sh [BUILD_DIR]   (BENCH_RUNS, default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
TOOL="$BUILD_DIR/morvane-tool"
GEN="$BUILD_DIR/morvane-samplegen"
for exe in "$TOOL" "$GEN"; do
  [[ -x "$exe" ]] || { echo "missing $exe (build morvane-tool and morvane-samplegen first)" >&2; exit 1; }
done
BABEL="$(command -v gpsbabel || true)"
[[ -n "$BABEL" ]] || { echo "gpsbabel not found (scripts/install-deps.sh installs it)" >&2; exit 1; }

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
root="$dir/logfiles"
date_str=2024-06-01
"$GEN" --out "$root" --date "$date_str" --logs 1 --minutes 60 --rate-imu 400 >/dev/null
"$TOOL" convert "$root" "$date_str" 1 >/dev/null
"$TOOL" process "$root" "$date_str" 1 >/dev/null 2>&1
ref="$root/$date_str/LOG01/LOG01_out.gpx"
"$TOOL" export "$root" "$date_str" 1 gpx >/dev/null
[[ -s "$ref" ]] || { echo "no GPX written" >&2; exit 1; }
ls -l "$root/$date_str/LOG01/LOG01_out.mat" "$ref" | awk '{printf "%s: %.1f MB\n", $NF, $5 / 1e6}' | sed "s|$dir/||"

/usr/bin/python3 - "$TOOL" "$BABEL" "$root" "$date_str" "$ref" "$dir" <<'PYEOF'
import sys
sys.path.insert(0, "bench")
from bench_common import alternate, header, line, run_process

tool, babel, root, date, ref, tmp = sys.argv[1:7]
header("GPX export of a processed 60-minute log")
s = alternate({
    "ours": lambda: run_process([tool, "export", root, date, "1", "gpx", "--out", f"{tmp}/ours.gpx"]),
    "peer": lambda: run_process([babel, "-i", "gpx", "-f", ref, "-o", "gpx", "-F", f"{tmp}/peer.gpx"]),
    "start": lambda: run_process([tool, "--help"]),
})
if open(f"{tmp}/ours.gpx", "rb").read() != open(ref, "rb").read():
    sys.exit("the timed export differs from the reference GPX")
line("gpx_export_60min", s["ours"]["wall"], s["peer"]["wall"])
line("gpx_export_60min_cpu", s["ours"]["cpu"], s["peer"]["cpu"])
line("gpx_export_60min_vs_start_up", s["ours"]["wall"], s["start"]["wall"], "(peer: morvane-tool --help)")
PYEOF
