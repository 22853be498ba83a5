#!/usr/bin/env bash
# Progressive loading of a large log through the whole bridge of the built program: a generated
# log of MINUTES minutes with the IMU at RATE Hz, converted and processed, loaded by the npm
# Socket.IO client into its logdata service plainly and with "first_groups" (GPS position and
# speed first), alternating after one untimed pair (bench/web/progressive_load_client.cjs).
# Prints median[min-max] over BENCH_RUNS runs (default and least 7; bench/bench_common.py) of:
#   logdata_first_chart   seconds from the load request to the first chart's answer, progressive
#                         (ours) vs plain (peer): how much sooner the first chart is there
#   logdata_whole_load    seconds to the final "ok", progressive (ours) vs plain (peer): what the
#                         two-step load costs in all
# Usage: bench/web/progressive_load_bench.sh [BUILD_DIR]   (MINUTES, RATE, BENCH_RUNS)
set -euo pipefail
export MORVANE_OPENER=true  # the program opens the browser on start: a no-op opener instead
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
BUILD_DIR="$(cd "${1:-${BUILD_DIR:-$root/build}}" && pwd)"
MINUTES="${MINUTES:-60}" RATE="${RATE:-400}" RUNS="${BENCH_RUNS:-7}"
(( RUNS >= 7 )) || RUNS=7
export NODE_MODULES="$root/web/node_modules"
for f in "$BUILD_DIR/morvane" "$BUILD_DIR/morvane-tool" "$BUILD_DIR/morvane-samplegen"; do
  [[ -x "$f" ]] || { echo "missing $f" >&2; exit 1; }
done

d=$(mktemp -d)
pid=
cleanup() {
  [[ -n "$pid" ]] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$d"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cp "$BUILD_DIR/morvane" "$d/"
cp -r "$BUILD_DIR/ThreadModules" "$d/"
date=2024-06-01
"$BUILD_DIR/morvane-samplegen" --out "$d/logfiles" --date "$date" --logs 1 --minutes "$MINUTES" --rate-imu "$RATE" >/dev/null
"$BUILD_DIR/morvane-tool" convert "$d/logfiles" "$date" 1 >/dev/null 2>&1
"$BUILD_DIR/morvane-tool" process "$d/logfiles" "$date" 1 >/dev/null 2>&1

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$d" && exec ./morvane --web_port "$port" >/dev/null 2>"$d/err.txt") &
pid=$!
for ((i = 0; i < 200; i++)); do
  grep -q "socketio.run start" "$d/err.txt" 2>/dev/null && break
  sleep 0.1
done
out=$(node "$here/progressive_load_client.cjs" "http://127.0.0.1:$port/client" "$date" 1 "$RUNS")
/usr/bin/python3 - "$out" "$(stat -c %s "$d/logfiles/$date/LOG01/LOG01_out.mat")" "$root/bench" <<'PYEOF'
import json, sys
sys.path.insert(0, sys.argv[3])
from bench_common import header, line
r, size = json.loads(sys.argv[1]), int(sys.argv[2])
header("progressive loading (ours) against a plain load (peer)")
line("logdata_first_chart", r["prog_first_chart_s"], r["plain_first_chart_s"])
line("logdata_whole_load", r["prog_whole_s"], r["plain_whole_s"])
print(f"# {size / 1e6:.0f} MB data set, {r['delays']} progress reports")
PYEOF
