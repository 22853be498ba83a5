#!/usr/bin/env bash
# Bridge benchmark: command round trips from the npm Socket.IO client over websocket through the
# whole bridge (client publish -> web server -> state-vector service "get_state" -> result ->
# client) of the built program, against the npm Socket.IO server in Node answering the same
# command with the same content, in the same run. --debug lets state results reach clients.
# Runs alternate ours/peer after one untimed round (bench/bench_common.py); prints median[min-max]:
#   web_bridge_rate            seconds per command with WINDOW commands in flight
#   web_bridge_latency_median  median round trip, one command at a time
# Usage: bench/web/bridge_bench.sh [BUILD_DIR]   (BENCH_RUNS, COUNT, LAT_COUNT, WINDOW override)
set -euo pipefail
# The program opens the browser on start: a no-op opener keeps tests from starting one.
export MORVANE_OPENER=true
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
BUILD_DIR="$(cd "${1:-${BUILD_DIR:-$root/build}}" && pwd)"
COUNT="${COUNT:-4000}" LAT_COUNT="${LAT_COUNT:-300}" WINDOW="${WINDOW:-64}"
export NODE_MODULES="$root/web/node_modules"  # socket.io-client, and socket.io as a devDependency
[[ -x "$BUILD_DIR/morvane" ]] || { echo "missing $BUILD_DIR/morvane" >&2; exit 1; }
[[ -d "$NODE_MODULES/socket.io" ]] || { echo "missing $NODE_MODULES/socket.io (scripts/install-deps.sh)" >&2; exit 1; }

d=$(mktemp -d)
pid= peer=
cleanup() {
  [[ -n "$pid" ]] && kill -TERM "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [[ -n "$peer" ]] && kill -TERM "$peer" 2>/dev/null && wait "$peer" 2>/dev/null
  rm -rf "$d"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cp "$BUILD_DIR/morvane" "$d/"
cp -r "$BUILD_DIR/ThreadModules" "$d/"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$d/morvane" --debug --web_port "$port" >/dev/null 2>"$d/err.txt" &
pid=$!
for ((i = 0; i < 200; i++)); do
  grep -q "socketio.run start" "$d/err.txt" 2>/dev/null && break
  sleep 0.1
done

params='{"filter": {"web": {"number_of_clients": true}}}'
client() { node "$here/bridge_client.cjs" "$1" state get_state "$params" "$2" "$3" "$4"; }
# One short run to learn the content our side answers, which the peer then answers too.
content=$(client "http://127.0.0.1:$port/client" 10 1 1 | python3 -c 'import json,sys; print(json.dumps(json.load(sys.stdin)["content"]))')
node "$here/peer_server.cjs" "$content" >"$d/peer.txt" &
peer=$!
for ((i = 0; i < 100; i++)); do grep -q listening "$d/peer.txt" 2>/dev/null && break; sleep 0.05; done
peer_port=$(awk '/listening/ {print $2}' "$d/peer.txt")

: >"$d/runs.txt"
runs="${BENCH_RUNS:-7}"
(( runs >= 7 )) || runs=7
for ((r = 0; r <= runs; r++)); do  # the first round warms both sides and is not counted
  ours=$(client "http://127.0.0.1:$port/client" "$COUNT" "$WINDOW" "$LAT_COUNT")
  peer_run=$(client "http://127.0.0.1:$peer_port/client" "$COUNT" "$WINDOW" "$LAT_COUNT")
  (( r == 0 )) && continue
  echo "ours $ours" >>"$d/runs.txt"
  echo "peer $peer_run" >>"$d/runs.txt"
done
/usr/bin/python3 - "$d/runs.txt" "$root/bench" <<'PYEOF'
import json, sys
sys.path.insert(0, sys.argv[2])
from bench_common import header, line
runs = {"ours": {"per_msg_s": [], "median_s": []}, "peer": {"per_msg_s": [], "median_s": []}}
for ln in open(sys.argv[1]):
    side, doc = ln.split(" ", 1)
    r = json.loads(doc)
    for k in runs[side]:
        runs[side][k].append(r[k])
header("browser bridge")
for key, name in (("per_msg_s", "web_bridge_rate"), ("median_s", "web_bridge_latency_median")):
    line(name, runs["ours"][key], runs["peer"][key])
PYEOF
