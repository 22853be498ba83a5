#!/usr/bin/env bash
# GPX export of a processed 60-minute log (GPS 10 Hz, IMU 400 Hz): `morvane-tool export ROOT DATE
# 1 gpx --out FILE` (loads the processed log's GPS traces, writes 3600 track points) against
# gpsbabel converting that same GPX file to GPX (`gpsbabel -i gpx -f FILE -o gpx -F OUT`: parse
# and write the same points). Both are whole processes; runs alternate ours/peer. Prints the
# median with min-max of each side, the start-up of `morvane-tool --help` for reference, and one
# line: gpx_export_60min ours=<s> peer=<s> ratio=<peer/ours>.
# Usage: bench/exports/gpx_bench.sh [BUILD_DIR]   (REPS, default 9, at least 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
REPS="${REPS:-9}"
(( REPS >= 7 )) || REPS=7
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

python3 - "$TOOL" "$BABEL" "$root" "$date_str" "$ref" "$dir" "$REPS" <<'PYEOF'
import statistics, subprocess, sys, time
tool, babel, root, date, ref, tmp, reps = sys.argv[1:8]
ours_cmd = [tool, "export", root, date, "1", "gpx", "--out", f"{tmp}/ours.gpx"]
peer_cmd = [babel, "-i", "gpx", "-f", ref, "-o", "gpx", "-F", f"{tmp}/peer.gpx"]
help_cmd = [tool, "--help"]

def run(cmd):
    t0 = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t0

for cmd in (ours_cmd, peer_cmd, help_cmd):  # warm the page cache and the loaders
    run(cmd)
ours, peer, start = [], [], []
for _ in range(int(reps)):
    ours.append(run(ours_cmd))
    peer.append(run(peer_cmd))
    start.append(run(help_cmd))
if open(f"{tmp}/ours.gpx", "rb").read() != open(ref, "rb").read():
    sys.exit("the timed export differs from the reference GPX")
med = statistics.median
fmt = lambda xs: f"median {med(xs):.4f} s ({min(xs):.4f}-{max(xs):.4f})"
print(f"ours (morvane-tool export) {fmt(ours)}")
print(f"peer (gpsbabel gpx -> gpx) {fmt(peer)}")
print(f"start-up alone (morvane-tool --help) {fmt(start)}")
print(f"gpx_export_60min ours={med(ours):.4f} peer={med(peer):.4f} ratio={med(peer) / med(ours):.2f}")
PYEOF
