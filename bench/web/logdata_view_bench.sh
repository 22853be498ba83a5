#!/usr/bin/env bash
# Logdata view figures in Chromium: a converted log with one trace of SAMPLES samples (written
# by mv_bench_services) is opened in the Logdata view from its address, then ZOOMS zoom boxes
# are dragged with the mouse, each into the middle 60 % of the window shown. Per zoom: time from
# the mouse release to the chart drawn with the answer of the new window (request through the
# bridge, reduction in the program, decoding, drawing). Also the page's JavaScript heap after
# the zooms. Prints:
#   web_logdata_zoom_median   median seconds per zoom (and the slowest)
#   web_logdata_heap          JavaScript heap used / total in MB after the zooms, and the
#                             proportional memory (PSS) of the run's renderer processes
#   web_logdata_open          seconds from opening the address to the first chart drawn
# Usage: bench/web/logdata_view_bench.sh [BUILD_DIR]   (SAMPLES, ZOOMS override)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$here/../.."
BUILD_DIR="$(cd "${1:-${BUILD_DIR:-$root/build}}" && pwd)"
SAMPLES="${SAMPLES:-10000000}" ZOOMS="${ZOOMS:-10}"
export NODE_MODULES="$root/web/node_modules"  # playwright-core
INPROC="$BUILD_DIR/bench/mv_bench_services"
for f in "$BUILD_DIR/morvane" "$INPROC"; do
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
"$INPROC" write "$d/logfiles" "$date" 1 "$SAMPLES" >/dev/null 2>&1

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
(cd "$d" && exec ./morvane --web_port "$port" >/dev/null 2>"$d/err.txt") &
pid=$!
for ((i = 0; i < 200; i++)); do
  grep -q "socketio.run start" "$d/err.txt" 2>/dev/null && break
  sleep 0.1
done
node "$here/logdata_view_client.cjs" "http://127.0.0.1:$port/?log=$date.1&chart=Bench/Value#view_logdata" "$ZOOMS"
