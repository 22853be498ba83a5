#!/usr/bin/env bash
# Loading a data-history database of 1 million rows (multi-device layout, 4 devices, stored in
# arrival order) with `morvane-tool dump FILE.db --json` (read ordered by time, scale, derive
# date, time, deltas and positions, then the statistics) against the engine's own command line
# printing the same ordered rows (`sqlite3 FILE "SELECT * ... ORDER BY timestamp"` to /dev/null).
# Runs alternate with the file in the page cache; prints the median with min-max and one line:
# datahist_load_1M ours=<s> peer=<s> ratio=<peer/ours>.
# Usage: bench/formats/datahist_bench.sh [BUILD_DIR]   (REPS, default 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
REPS="${REPS:-5}"
TOOL="$BUILD_DIR/morvane-tool"
[[ -x "$TOOL" ]] || { echo "missing $TOOL (build morvane-tool first)" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "missing sqlite3" >&2; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
db="$dir/hist.db"
sqlite3 "$db" "
CREATE TABLE DATA_HIST (device_id INTEGER NOT NULL, timestamp INTEGER NOT NULL, meta INTEGER, lat INTEGER,
  lon INTEGER, alt INTEGER, head INTEGER, vel INTEGER, roll INTEGER, pitch INTEGER, yaw INTEGER, score INTEGER,
  PRIMARY KEY (device_id, timestamp));
CREATE INDEX idx_data_hist_device_id ON DATA_HIST (device_id);
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 999999)
INSERT INTO DATA_HIST SELECT i % 4 + 1, 1718000000000 + i * 250, i % 3, 500000000 + i % 9000, 80000000 + i % 7000,
  12300 + i % 500, (i * 7) % 9000, i % 6000, i % 300, -(i % 200), i % 31400, i % 100 FROM n;"
cat "$db" >/dev/null  # page cache
ls -l "$db" | awk '{printf "database: %.1f MB\n", $5 / 1e6}'

now() { date +%s.%N; }
ours=() peer=()
for ((i = 0; i < REPS; i++)); do
  t0=$(now); "$TOOL" dump "$db" --json >"$dir/dump.json"; t1=$(now)
  ours+=("$(python3 -c "print($t1 - $t0)")")
  t0=$(now); sqlite3 "$db" "SELECT * FROM DATA_HIST ORDER BY timestamp" >/dev/null; t1=$(now)
  peer+=("$(python3 -c "print($t1 - $t0)")")
done
python3 - "$dir/dump.json" "${ours[*]}" "${peer[*]}" <<'PYEOF'
import json, statistics, sys
g = json.load(open(sys.argv[1]))["groups"]["Data_History"]
if g["Time"]["len"] != 1000000 or g["delta_Time"]["max"] != 250:
    sys.exit("the load did not give the 1M ordered rows")
ours = [float(x) for x in sys.argv[2].split()]
peer = [float(x) for x in sys.argv[3].split()]
mo, mp = statistics.median(ours), statistics.median(peer)
print(f"ours median {mo:.3f} s ({min(ours):.3f}-{max(ours):.3f}), sqlite3 median {mp:.3f} s ({min(peer):.3f}-{max(peer):.3f})")
print(f"datahist_load_1M ours={mo:.4f} peer={mp:.4f} ratio={mp / mo:.2f}")
PYEOF
