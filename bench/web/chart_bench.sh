#!/usr/bin/env bash
# Chart benchmark: "rqst_data_plot" with POINTS points (interpolating) over a selected log whose
# one group holds SAMPLES samples (Time and Value, doubles; written as LOG01.mat by
# mv_bench_services), asked by the npm Socket.IO client over websocket through the whole bridge
# of the built program (client -> web server -> the client's logfile service -> result ->
# client), against the same getPlotData call made in-process on the same file (mv_bench_services
# plot). Then CLIENTS clients each ask PER_CLIENT chart requests at once.
# Prints:
#   web_chart_latency_median  median round trip vs the in-process median (target ratio >= 0.5)
#   web_chart_latency_p95     95th percentile round trip vs the in-process one
#   web_chart_concurrent      wall time of CLIENTS x PER_CLIENT requests vs that many in-process
#                             calls one after the other; with answered=N/TOTAL, lost=, and the
#                             throughput in requests per second
#   web_chart_select          seconds for "select_logfile" of the log (loading it), for reference
# Usage: bench/web/chart_bench.sh [BUILD_DIR]   (SAMPLES, POINTS, LAT_COUNT, CLIENTS, PER_CLIENT)
set -euo pipefail
# The program opens the browser on start: a no-op opener keeps tests from starting one.
export MORVANE_OPENER=true
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
BUILD_DIR="$(cd "${1:-${BUILD_DIR:-$root/build}}" && pwd)"
SAMPLES="${SAMPLES:-10000000}" POINTS="${POINTS:-2000}" LAT_COUNT="${LAT_COUNT:-500}"
CLIENTS="${CLIENTS:-10}" PER_CLIENT="${PER_CLIENT:-100}"
export NODE_MODULES="$root/web/node_modules"  # socket.io-client
INPROC="$BUILD_DIR/bench/mv_bench_services"
for f in "$BUILD_DIR/morvane" "$INPROC"; do
  [[ -x "$f" ]] || { echo "missing $f" >&2; exit 1; }
done
[[ -d "$NODE_MODULES/socket.io-client" ]] || { echo "missing $NODE_MODULES/socket.io-client (scripts/install-deps.sh)" >&2; exit 1; }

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
"$INPROC" write "$d/logfiles" "$date" 1 "$SAMPLES" >/dev/null 2>&1
inproc=$("$INPROC" plot "$d/logfiles" "$date" 1 "$POINTS" "$LAT_COUNT" 2>/dev/null | tail -n 1)  # after the load line

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$d/morvane" --web_port "$port" >/dev/null 2>"$d/err.txt" &
pid=$!
for ((i = 0; i < 200; i++)); do
  grep -q "socketio.run start" "$d/err.txt" 2>/dev/null && break
  sleep 0.1
done
ws=$(node "$here/chart_client.cjs" "http://127.0.0.1:$port/client" "$date" 1 Bench Value "$POINTS" "$LAT_COUNT" \
  "$CLIENTS" "$PER_CLIENT")

python3 - "$inproc" "$ws" <<'PYEOF'
import json, sys
p, w = json.loads(sys.argv[1]), json.loads(sys.argv[2])
for name, o, q in (("web_chart_latency_median", w["median_s"], p["median_s"]),
                   ("web_chart_latency_p95", w["p95_s"], p["p95_s"])):
    print(f"{name} ours={o:.6f} peer={q:.6f} ratio={q / o:.3f}")
total, answered = w["conc_total"], w["conc_answered"]
serial = total * p["median_s"]
print(f"web_chart_concurrent ours={w['conc_wall_s']:.6f} peer={serial:.6f} ratio={serial / w['conc_wall_s']:.3f} "
      f"answered={answered}/{total} lost={total - answered} bad={w['bad_answers']} "
      f"throughput={answered / w['conc_wall_s']:.0f}/s")
print(f"web_chart_select seconds={w['select_s']:.3f}")
PYEOF
