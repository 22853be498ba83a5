#!/usr/bin/env bash
# `morvane-tool laps` on a generated, processed circuit drive with known lap and sector times:
# gates from the log's process parameters, given gates A and B, and refused arguments.
set -uo pipefail
TOOL="$1"
SAMPLEGEN="$2"
source "$(dirname "$0")/check.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
R="$d/logfiles"
DAY=2024-06-01

"$SAMPLEGEN" --out "$R" --date "$DAY" --logs 1 --minutes 1 --laps 3 --lap-variation 0.1 --rate-imu 50 --seed 8 \
  --dbc-dir "$d/dbc" >/dev/null 2>&1
"$TOOL" convert "$R" "$DAY" 1 >/dev/null 2>&1 && "$TOOL" process "$R" "$DAY" 1 >/dev/null 2>&1
check "convert and process exit 0" test $? -eq 0
gate() { /usr/bin/python3 -c "import json; g = json.load(open('$R/truth.json'))['logs'][0]['$1']; print(f\"{g['latitude']!r},{g['longitude']!r}\")"; }

# compare FILE KIND: the printed laps against the truth (KIND laps: lap times and starts; sectors: A-to-B times).
compare() {
  /usr/bin/python3 - "$1" "$2" "$R/truth.json" <<'PYEOF'
import json, sys
laps = json.load(open(sys.argv[1]))
t = json.load(open(sys.argv[3]))["logs"][0]
want = t["lap_times"] if sys.argv[2] == "laps" else t["sector_times"]
starts = t["line_crossings"]
ok = len(laps) == len(want) == 3
for k, (lap, w) in enumerate(zip(laps, want)):
    ok = ok and lap["lap"] == k + 1 and abs(lap["time"] - w) <= 0.05
    ok = ok and abs(lap["t_start"] - (t["t_start"] + starts[k])) <= 0.05 and set(lap) == {"lap", "t_start", "t_end", "time"}
sys.exit(0 if ok else 1)
PYEOF
}

"$TOOL" laps "$R" "$DAY" 1 >"$d/laps.json" 2>"$d/err.txt"
check "laps by the process parameters: exit 0" test $? -eq 0
check "laps by the process parameters: true count, starts and times" compare "$d/laps.json" laps

"$TOOL" laps "$R" "$DAY" 1 --gate "$(gate gate_a)" --gate-b "$(gate gate_b)" >"$d/ab.json" 2>"$d/err.txt"
check "A-to-B course: exit 0" test $? -eq 0
check "A-to-B course: the true sector times" compare "$d/ab.json" sectors

for args in "--gate 91,11.6" "--gate 48.3" "--gate-b 48.3,11.6" "--gate 48.3,11.6 --track 5" "--track 5 --store $d/none.db"; do
  # shellcheck disable=SC2086  # args holds several words
  "$TOOL" laps "$R" "$DAY" 1 $args >/dev/null 2>"$d/err.txt"
  check "refused: $args (exit 1, one line)" test $? -eq 1 -a "$(wc -l <"$d/err.txt")" -eq 1
done
"$TOOL" laps "$R" "$DAY" 7 >/dev/null 2>"$d/err.txt"
check "refused: a log that does not exist" test $? -eq 1
summary "laps tool"
