#!/usr/bin/env bash
# Starts the program from a fresh folder and checks start-up, unknown arguments, shutdown on
# SIGTERM and on Ctrl-C, and that a malformed settings file stops the start cleanly.
set -uo pipefail
# The program opens the browser on start: a no-op opener keeps tests from starting one.
export MORVANE_OPENER=true
PROGRAM="$1"
source "$(dirname "$0")/check.sh"

fresh_dir() {
  local d
  d=$(mktemp -d)
  cp "$PROGRAM" "$d/morvane"
  echo "$d"
}

wait_for_line() {  # wait_for_line FILE PATTERN SECONDS
  local i
  for ((i = 0; i < $3 * 10; i++)); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# 1. Start, unknown argument, stop with the given signal; exit status 0 and the log lines.
for sig in TERM INT; do
  d=$(fresh_dir)
  "$d/morvane" --foo >"$d/out.txt" 2>"$d/err.txt" &
  pid=$!
  check "$sig: started" wait_for_line "$d/err.txt" "startup done - waiting for event stop" 20
  kill -s "$sig" "$pid"
  wait "$pid"
  rc=$?
  check "$sig: exit status 0 (got $rc)" test "$rc" -eq 0
  log=$(ls "$d"/log_sys/syslog_*.log 2>/dev/null | head -1)
  check "$sig: log file written" test -n "$log"
  for line in "Ignoring unknown arguments: \['--foo'\]" "\[main\] Adding Thread state_vector" \
    "\[main\] starting threads" "\[state_vector\] state: begin" "startup done - waiting for event stop" \
    ">>> done thread state_vector <<<" "\[main\] all done"; do
    check "$sig: log has '$line'" grep -q -- "$line" "$log"
  done
  check "$sig: time-stamped lines" grep -qE '^[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}: \[main\] all done$' "$log"
  for f in logfiles log_sys log data tmp; do check "$sig: folder $f created" test -d "$d/$f"; done
  rm -rf "$d"
done

# 2. Two interrupts in a row force the exit at once.
d=$(fresh_dir)
"$d/morvane" >"$d/out.txt" 2>"$d/err.txt" &
pid=$!
wait_for_line "$d/err.txt" "startup done" 20
kill -s INT "$pid"; kill -s INT "$pid"
wait "$pid"
check "double interrupt: exit 0" test $? -eq 0
rm -rf "$d"

# 3. A malformed settings file stops the start with one line naming the file; nothing is created.
for f in paths.json data/config.json; do
  d=$(fresh_dir)
  mkdir -p "$d/data"
  echo '{"DIR_LOGFILES": ' >"$d/$f"
  before=$(cd "$d" && find . | sort)
  "$d/morvane" >"$d/../out.$$" 2>"$d/../err.$$"
  rc=$?
  after=$(cd "$d" && find . | sort)
  check "malformed $f: non-zero exit" test "$rc" -ne 0
  check "malformed $f: one error line naming the file" test "$(grep -c "$(basename "$f")" "$d/../err.$$")" -eq 1
  check "malformed $f: folder untouched" test "$before" == "$after"
  rm -rf "$d" "$d/../out.$$" "$d/../err.$$"
done

# 4. A file path that does not exist as the only argument ends the program before any thread.
d=$(fresh_dir)
"$d/morvane" missing.qdl >/dev/null 2>"$d/err.txt"
check "invalid file: exit 0" test $? -eq 0
check "invalid file: logged" grep -q "Invalid File Path" "$d/err.txt"
check "invalid file: no threads" bash -c "! grep -q 'starting threads' '$d/err.txt'"
rm -rf "$d"

summary "lifecycle"
