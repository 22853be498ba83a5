#!/usr/bin/env bash
# A generated day through the batch tool as a user would handle it: import from a "logger"
# folder, convert, process, describe, export, move and delete, with the folder contents checked
# after each step.
set -uo pipefail
TOOL="$1"
SAMPLEGEN="$2"
source "$(dirname "$0")/check.sh"
listing() { (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | sort | tr '\n' ' '); }
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
R="$d/logfiles"
DAY=2024-07-01

"$SAMPLEGEN" --out "$d/sd" --date 2024-06-01 --logs 2 --minutes 1 --seed 5 >/dev/null 2>&1
SD="$d/sd/2024-06-01"

"$TOOL" import "$R" "$DAY" "$SD/LOG01.qdl" "$SD/LOG02.qdl" >"$d/out.txt" 2>"$d/err.txt"
check "import exit 0" test $? -eq 0
check "import copied both logs and the event log that recorded them" \
  test "$(listing "$R/$DAY")" = "EventLog01.qel LOG01.qdl LOG02.qdl "
check "import copies byte for byte" cmp -s "$SD/LOG02.qdl" "$R/$DAY/LOG02.qdl"
"$TOOL" import "$R" "$DAY" "$SD/LOG01.qdl" >/dev/null 2>"$d/err.txt"
check "a second import of the same log is refused with one line" test $? -eq 1 -a "$(wc -l <"$d/err.txt")" -eq 1

"$TOOL" convert "$R" "$DAY" 1 2 >/dev/null 2>&1
check "convert exit 0" test $? -eq 0
"$TOOL" process "$R" "$DAY" 1 2 >/dev/null 2>&1
check "process exit 0" test $? -eq 0
for f in LOG01.mat LOG02.mat LOG01/LOG01_out.mat LOG02/process_param.json; do
  check "converted and processed: $f" test -s "$R/$DAY/$f"
done

"$TOOL" info "$R" "$DAY" 1 >"$d/info.json" 2>"$d/err.txt"
check "info exit 0" test $? -eq 0
check "info describes the processed log" /usr/bin/python3 -c "
import json, sys
i = json.load(open('$d/info.json'))
s = int(i['duration'])
ok = i['lognum'] == 1 and i['is_converted'] and i['is_processed'] and 55 < i['duration'] < 65
ok = ok and i['duration_string'] == '%02d:%02d:%02d' % (s // 3600, s // 60 % 60, s % 60)
ok = ok and i['size'] > 0 and i['date'] == '01.06.2024' and i['device_name'] not in (None, '')
sys.exit(0 if ok else 1)"

"$TOOL" export "$R" "$DAY" 1 gpx >/dev/null 2>"$d/err.txt"
check "export gpx exit 0" test $? -eq 0
check "export gpx wrote LOG01/LOG01_out.gpx" test -s "$R/$DAY/LOG01/LOG01_out.gpx"
"$TOOL" export "$R" "$DAY" 1 vbo --out "$d/one.vbo" >/dev/null 2>"$d/err.txt"
check "export vbo to a chosen file" test -s "$d/one.vbo"
check "vbo starts with its fixed first line" grep -q "^File created on 28/04/2020 @ 09:43:42$" "$d/one.vbo"
"$TOOL" export "$R" "$DAY" 1 csv --traces GPS_Speed/Velocity --dt 1 >/dev/null 2>"$d/err.txt"
check "export csv wrote LOG01/LOG01_out.csv" test -s "$R/$DAY/LOG01/LOG01_out.csv"
"$TOOL" export "$R" "$DAY" 1 csv >/dev/null 2>"$d/err.txt" ; rc=$?
check "export csv without --traces: exit 1, one line naming it" test $rc -eq 1 -a "$(cat "$d/err.txt")" = "morvane-tool export: csv needs --traces G/T,..."
"$TOOL" export "$R" "$DAY" 1 csv --traces ../../x/y --out "$d/no.csv" >/dev/null 2>"$d/err.txt" ; rc=$?
check "a trace name is only a name: exit 1, nothing written" test $rc -eq 1 -a ! -e "$d/no.csv" -a ! -e "$R/x"

mkdir -p "$R/2024-07-02"
"$TOOL" move "$R" "$DAY" 1 2024-07-02 >/dev/null 2>"$d/err.txt"
check "move exit 0" test $? -eq 0
check "the moved log took its files; the event log is copied (log 2 still records it)" \
  test "$(listing "$R/2024-07-02" | tr ' ' '\n' | grep -v -e '^LOG01/.' -e '\.html$' -e 'bytes\|string' | tr '\n' ' ')" \
  = "EventLog01.mat EventLog01.qel LOG01 LOG01.mat LOG01.qdl LOG01_can.mat LOG01_can.qel "
check "log 2 kept the day's event log" test -f "$R/$DAY/EventLog01.qel"
"$TOOL" move "$R" 2024-07-02 1 "$DAY" >/dev/null 2>"$d/err.txt" ; rc=$?
check "moving back is fine (nothing of log 1 is left there)" test $rc -eq 0
mkdir -p "$R/2024-07-03" && cp "$R/$DAY/LOG02.qdl" "$R/2024-07-03/LOG01.qdl"
"$TOOL" move "$R" "$DAY" 1 2024-07-03 >/dev/null 2>"$d/err.txt"
check "a move onto another log 1 is refused" test $? -eq 1
check "... and changes nothing" test "$(listing "$R/2024-07-03")" = "LOG01.qdl "

"$TOOL" delete "$R" "$DAY" 2 >/dev/null 2>"$d/err.txt"
check "delete exit 0" test $? -eq 0
check "deleting log 2 keeps the event log of log 1" test -f "$R/$DAY/EventLog01.qel" -a ! -e "$R/$DAY/LOG02.qdl" -a ! -e "$R/$DAY/LOG02"
"$TOOL" delete "$R" "$DAY" 1 >/dev/null 2>"$d/err.txt"
check "deleting the last log takes the event log" test ! -e "$R/$DAY/EventLog01.qel" -a ! -e "$R/$DAY/EventLog01.mat"
check "no log file is left" test -z "$(listing "$R/$DAY" | tr ' ' '\n' | grep -v -e '\.html$' -e 'bytes\|string')"

for args in "info $R $DAY 9" "export $R $DAY 9 gpx" "export $R 2024-07-03 1 csv" "delete $R $DAY 9" "move $R $DAY 9 2024-07-02" "import $R ../x $SD/LOG01.qdl" "import $R $DAY $d/nothing.qdl"; do
  # shellcheck disable=SC2086
  "$TOOL" $args >/dev/null 2>"$d/err.txt"
  rc=$?
  check "'$args': exit 1 (got $rc)" test "$rc" -eq 1
  check "'$args': one error line" test "$(wc -l <"$d/err.txt")" -eq 1
done

summary "logfile tool"
