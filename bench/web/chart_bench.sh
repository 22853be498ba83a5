#!/usr/bin/env bash
# Chart benchmark: "rqst_data_plot" with POINTS points (interpolating) over a selected log whose
# one group holds SAMPLES samples (Time and Value, doubles; written as LOG01.mat by
# mv_bench_services), asked by the npm Socket.IO client over websocket through the whole bridge
# of the built program (client -> web server -> the client's logfile service -> result ->
# client), against the same getPlotData call made in-process on the same file (mv_bench_services
# plot). Then CLIENTS clients each ask PER_CLIENT chart requests at once. Runs of the client and
# of the in-process program alternate after one untimed round (bench/bench_common.py). Prints
# median[min-max] over the runs of:
#   web_chart_latency_median  median round trip vs the in-process median (target ratio >= 0.5)
#   web_chart_latency_p95     95th percentile round trip vs the in-process one
#   web_chart_concurrent      wall time of CLIENTS x PER_CLIENT requests vs that many in-process
#                             calls one after the other; with answered=N/TOTAL, lost=, and the
#                             throughput in requests per second (answers counted over all runs)
#   web_chart_select          seconds for "select_logfile" of the log (loading it), for reference
# Usage: bench/web/chart_bench.sh [BUILD_DIR]   (BENCH_RUNS, SAMPLES, POINTS, LAT_COUNT, CLIENTS,
# PER_CLIENT)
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
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$d/morvane" --web_port "$port" >/dev/null 2>"$d/err.txt" &
pid=$!
for ((i = 0; i < 200; i++)); do
  grep -q "socketio.run start" "$d/err.txt" 2>/dev/null && break
  sleep 0.1
done
/usr/bin/python3 - "$root/bench" "$INPROC" "$d/logfiles" "$date" "$POINTS" "$LAT_COUNT" "$here/chart_client.cjs" \
  "http://127.0.0.1:$port/client" "$CLIENTS" "$PER_CLIENT" <<'PYEOF'
import json, statistics, subprocess, sys
sys.path.insert(0, sys.argv[1])
from bench_common import alternate, header, line
inproc, logs, date, points, lat, client, url, clients, per_client = sys.argv[2:11]

def run_json(cmd):
    return json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True).stdout.strip().splitlines()[-1])

def ours():
    w = run_json(["node", client, url, date, "1", "Bench", "Value", points, lat, clients, per_client])
    ours.last = w
    return {"median": w["median_s"], "p95": w["p95_s"], "conc": w["conc_wall_s"], "select": w["select_s"],
            "answered": w["conc_answered"], "total": w["conc_total"], "bad": w["bad_answers"]}

def peer():
    p = run_json([inproc, "plot", logs, date, "1", points, lat])
    return {"median": p["median_s"], "p95": p["p95_s"], "conc": p["median_s"] * int(clients) * int(per_client)}

header("chart requests through the bridge against in-process calls")
s = alternate({"ours": ours, "peer": peer})
o, p = s["ours"], s["peer"]
line("web_chart_latency_median", o["median"], p["median"])
line("web_chart_latency_p95", o["p95"], p["p95"])
total = int(o["total"][0])
answered = sum(int(a) for a in o["answered"])
lost = total * len(o["answered"]) - answered
line("web_chart_concurrent", o["conc"], p["conc"],
     f"answered={answered}/{total * len(o['answered'])} lost={lost} bad={int(sum(o['bad']))} "
     f"throughput={total / statistics.median(o['conc']):.0f}/s")
print(f"web_chart_select seconds={statistics.median(o['select']):.3f}[{min(o['select']):.3f}-{max(o['select']):.3f}]")
PYEOF
