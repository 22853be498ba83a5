#!/usr/bin/env bash
# The batch command line end to end: a generated day is converted, processed, dumped and charted; errors
# give exit status 1 with one line.
set -uo pipefail
TOOL="$1"
SAMPLEGEN="$2"
source "$(dirname "$0")/check.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT

"$SAMPLEGEN" --out "$d/logfiles" --logs 2 --minutes 1 --seed 5 >/dev/null 2>&1
check "samplegen wrote the day" test -f "$d/logfiles/2024-06-01/LOG02.qdl"

"$TOOL" convert "$d/logfiles" 2024-06-01 1 2 >"$d/out.txt" 2>"$d/err.txt"
check "convert exit 0" test $? -eq 0
for f in LOG01.mat LOG02.mat LOG01_can.qel LOG01_can.mat LOG01string_print.html; do
  check "convert wrote $f" test -s "$d/logfiles/2024-06-01/$f"
done
check "convert reports the end" grep -q "Finished with LOG02.qdl" "$d/out.txt"

"$TOOL" dump "$d/logfiles/2024-06-01/LOG01.mat" --json >"$d/dump.json"
check "dump exit 0" test $? -eq 0
check "dump lists GPS speed samples" /usr/bin/python3 -c "
import json, sys
g = json.load(open('$d/dump.json'))['groups']
v = g['GPS_Speed']['Velocity']
sys.exit(0 if v['len'] == 600 and v['max'] > 0 else 1)"

# A data-history database made with the sqlite3 command line: scaled columns and derived traces.
sqlite3 "$d/hist.db" "CREATE TABLE DATA_HIST (timestamp INTEGER PRIMARY KEY, lat INTEGER, lon INTEGER, alt INTEGER,
  head INTEGER, vel INTEGER, roll INTEGER, pitch INTEGER, yaw INTEGER);
  INSERT INTO DATA_HIST VALUES (1718000001000, 500010000, 80000000, 12345, 9000, 2500, 0, 0, 0),
                               (1718000000000, 500000000, 80000000, 12300, 4500, 2400, 0, 0, 0);"
"$TOOL" dump "$d/hist.db" --json >"$d/dump_db.json"
check "dump .db exit 0" test $? -eq 0
check "dump .db gives the scaled history" /usr/bin/python3 -c "
import json, sys
g = json.load(open('$d/dump_db.json'))['groups']['Data_History']
ok = (g['lat']['first'] == 50.0 and g['head']['max'] == 360.0 and g['Time']['first'] == 1718000000.0
      and g['delta_Time']['last'] == 1000 and g['HHMMSS']['last'] == 61321 and g['Posi_X']['len'] == 2)
sys.exit(0 if ok else 1)"
# An event log: one group per tag, times in seconds, numbers and texts as in the other forms.
printf '[1500] lap.time: 83.25\n[2500] lap.time: 84\n[3000] cfg.name: track\n' >"$d/LOG09.qel"
"$TOOL" dump "$d/LOG09.qel" --json >"$d/dump_qel.json"
check "dump .qel exit 0" test $? -eq 0
check "dump .qel gives one group per tag" /usr/bin/python3 -c "
import json, sys
g = json.load(open('$d/dump_qel.json'))['groups']
ok = (sorted(g) == ['cfg.name', 'lap.time'] and g['lap.time']['Time']['first'] == 1.5
      and g['lap.time']['lap.time']['max'] == 84 and g['lap.time']['lap.time']['len'] == 2
      and g['cfg.name']['cfg.name']['first'] == 'track' and g['cfg.name']['cfg.name']['min'] is None)
sys.exit(0 if ok else 1)"
printf '%03000d' 0 >"$d/notes.db"  # text, not a database

"$TOOL" chart "$d/logfiles/2024-06-01/LOG01.mat" GPS_Speed Velocity --count 30 --mode 2 >"$d/chart.json"
check "chart exit 0" test $? -eq 0
check "chart keeps to the count and the maximum" /usr/bin/python3 -c "
import json, sys
c = json.load(open('$d/chart.json'))
d = json.load(open('$d/dump.json'))['groups']['GPS_Speed']['Velocity']
sys.exit(0 if 0 < len(c['x']) == len(c['y']) <= 30 and max(c['y']) == d['max'] else 1)"

"$TOOL" process "$d/logfiles" 2024-06-01 1 2 --config default >"$d/proc.txt" 2>"$d/err.txt"
check "process exit 0" test $? -eq 0
for f in LOG01_out.mat process_param.json Process_Log.json; do
  check "process wrote LOG02/$f" test -s "$d/logfiles/2024-06-01/LOG02/${f/LOG01/LOG02}"
done
"$TOOL" dump "$d/logfiles/2024-06-01/LOG01/LOG01_out.mat" --json >"$d/dump_out.json"
check "processed speed is in m/s with distance and a 40 Hz dynamics group" /usr/bin/python3 -c "
import json, sys
g = json.load(open('$d/dump_out.json'))['groups']
v, dist, dyn = g['GPS_Speed']['Velocity'], g['GPS_Speed']['Distance'], g['GPS_Dynamics']['Time']
ok = 5 < v['max'] < 60 and dist['last'] > 100 and dyn['len'] > 2000 and 'TimeStamp' in g
sys.exit(0 if ok else 1)"

# The drive configuration fuses the inertial sensors (gyroscope bias from the event log) with GPS.
"$TOOL" process "$d/logfiles" 2024-06-01 2 --config drive >"$d/proc_drive.txt" 2>&1
check "process --config drive exit 0" test $? -eq 0
check "drive runs every step it lists" bash -c "! grep -q 'not part of this build.*Process_\(AGM\|Nav\)' '$d/proc_drive.txt'"
"$TOOL" dump "$d/logfiles/2024-06-01/LOG02/LOG02_out.mat" --json >"$d/dump_drive.json"
check "drive yields INS and a 40 Hz VDY group with a moving position" /usr/bin/python3 -c "
import json, sys
g = json.load(open('$d/dump_drive.json'))['groups']
vdy = g.get('VDY', {})
ok = 'INS' in g and {'Yaw_Angle', 'Posi_X_nav', 'Vel_X_hor'} <= vdy.keys() and vdy['Time']['len'] > 2000
ok = ok and vdy['Vel_X_hor']['max'] > 5 and vdy['Posi_X_nav']['max'] - vdy['Posi_X_nav']['min'] > 100
sys.exit(0 if ok else 1)"

for args in "convert $d/logfiles 2024-06-01 7" "process $d/logfiles 2024-06-01 1 --config nosuch" "process $d/logfiles 2024-06-01 7" "convert $d/logfiles 2024-13-45 1" "dump $d/none.mat" "dump $d/notes.db" "nosuchcommand"; do
  # shellcheck disable=SC2086
  "$TOOL" $args >/dev/null 2>"$d/err.txt"
  rc=$?
  check "'$args': exit 1 (got $rc)" test "$rc" -eq 1
  check "'$args': one error line" test "$(wc -l <"$d/err.txt")" -eq 1
done

summary "tool"
