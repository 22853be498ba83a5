#!/usr/bin/env bash
# Runs one protocol conformance suite (a folder with test-suite.js, package.json and
# package-lock.json, left unchanged) against mv_conformance_server: copies the suite to a
# temporary folder, points its URL at the server's free port and runs it with mocha. Fails on
# any failing case that is not listed in the deviations file.
# Usage: run_suite.sh SERVER MODE SUITE_DIR MODULE_CACHE DEVIATIONS
# MODULE_CACHE keeps the suite's npm modules between runs: they are installed there (npm ci)
# only when missing or when the suite's lock file changed, so later runs need no network.
set -uo pipefail
SERVER="$1" MODE="$2" SUITE="$3" CACHE="$4" DEVIATIONS="$5"
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$CACHE"
if ! cmp -s "$SUITE/package-lock.json" "$CACHE/installed.lock"; then
  rm -f "$CACHE/installed.lock"
  cp "$SUITE/package.json" "$SUITE/package-lock.json" "$CACHE/"
  (cd "$CACHE" && npm ci --no-audit --no-fund --prefer-offline --loglevel=error) ||
    { echo "FAILED: npm ci for the suite's modules"; exit 1; }
  cp "$SUITE/package-lock.json" "$CACHE/installed.lock"
fi

d=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null
  rm -rf "$d"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

cp -r "$SUITE/." "$d/suite"
chmod -R u+w "$d/suite"
ln -s "$CACHE/node_modules" "$d/suite/node_modules"
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s#\"http://localhost:3000\"#\"http://127.0.0.1:$port\"#" "$d/suite/test-suite.js"
grep -q "127.0.0.1:$port" "$d/suite/test-suite.js" || { echo "FAILED: the suite's URL constant was not found"; exit 1; }

"$SERVER" --mode "$MODE" --port "$port" >"$d/server.out" 2>"$d/server.err" &
pid=$!
for ((i = 0; i < 100; i++)); do
  grep -q "listening on" "$d/server.out" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
grep -q "listening on" "$d/server.out" || { echo "FAILED: server did not start"; cat "$d/server.err"; exit 1; }

(cd "$d/suite" && timeout 100 node node_modules/mocha/bin/mocha --reporter json test-suite.js >"$d/results.json" 2>"$d/mocha.err")
mrc=$?
[ "$mrc" -eq 124 ] && echo "FAILED: the suite did not end within 100 s"
node "$here/check_results.cjs" "$d/results.json" "$DEVIATIONS"
rc=$?
[ "$mrc" -eq 124 ] && rc=1
if [ "$rc" -ne 0 ] && [ -s "$d/mocha.err" ]; then
  echo "--- mocha stderr"
  tail -20 "$d/mocha.err"
fi

kill -TERM "$pid" 2>/dev/null
for ((i = 0; i < 50; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then
  echo "FAILED: server did not stop within 5 s"
  rc=1
fi
wait "$pid"
src=$?
pid=
[ "$src" -eq 0 ] || { echo "FAILED: server exit status $src"; tail -20 "$d/server.err"; rc=1; }
exit "$rc"
