#!/usr/bin/env bash
# Starts the program from a temporary copy of the build folder on a free port, runs one Node
# test script against it (MV_PID: the program's process id, for scripts that stop it themselves),
# then stops the program and checks that it ended cleanly. The program is killed on any way out.
# Usage: run_web_test.sh PROGRAM BUILD_DIR NODE_MODULES SCRIPT [OUTPUT_DIR]
# Environment: WEB_TEST_PREPARE, a command run with the temporary folder as its argument before
# the start; WEB_TEST_ARGS, further program arguments; WEB_TEST_OPENER, a program run instead of
# the browser opener (record_opener.sh writes the addresses into the test folder).
set -uo pipefail
# The program opens the browser on start: a no-op opener keeps tests from starting one.
export MORVANE_OPENER="${WEB_TEST_OPENER:-true}"
PROGRAM="$1" BUILD_DIR="$2" NODE_MODULES="$3" SCRIPT="$4" OUT="${5:-}"
d=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$d"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
cp "$PROGRAM" "$d/morvane"
cp -r "$BUILD_DIR/ThreadModules" "$d/"
if [ -n "${WEB_TEST_PREPARE:-}" ]; then
  $WEB_TEST_PREPARE "$d" || { echo "FAILED: preparing the test folder"; exit 1; }
fi
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# shellcheck disable=SC2086  # WEB_TEST_ARGS holds several words
"$d/morvane" --web_port "$port" ${WEB_TEST_ARGS:-} >"$d/out.txt" 2>"$d/err.txt" &
pid=$!
for ((i = 0; i < 200; i++)); do
  grep -q "socketio.run start" "$d/err.txt" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
MV_PID="$pid" NODE_MODULES="$NODE_MODULES" OUT_DIR="$OUT" timeout 150 node "$SCRIPT" "$port" "$d"
rc=$?
kill -TERM "$pid" 2>/dev/null
for ((i = 0; i < 200; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAILED: program did not stop within 20 s"
  kill -KILL "$pid"
  rc=1
fi
wait "$pid"
prc=$?
pid=
[ "$prc" -eq 0 ] || { echo "FAILED: program exit status $prc"; tail -20 "$d/err.txt"; rc=1; }
grep -q "thread webserver join done" "$d/err.txt" || { echo "FAILED: web server did not shut down"; rc=1; }
exit "$rc"
