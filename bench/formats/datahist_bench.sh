#!/usr/bin/env bash
# Loading a data-history database of 1 million rows (multi-device layout, 4 devices, stored in
# arrival order) with `morvane-tool dump FILE.db --json` (read ordered by time, scale, derive
# date, time, deltas and positions, then the statistics) against the engine's own command line
# printing the same ordered rows (`sqlite3 FILE "SELECT * ... ORDER BY timestamp"` to /dev/null).
# Whole processes in turn (bench/bench_common.py) with the file in the page cache; prints
# datahist_load_1M (wall seconds) and datahist_load_1M_cpu (user + system seconds).
# Usage: bench/formats/datahist_bench.sh [BUILD_DIR]   (BENCH_RUNS, default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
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

/usr/bin/python3 - "$TOOL" "$db" "$dir" <<'PYEOF'
import json, sys
sys.path.insert(0, "bench")
from bench_common import alternate, header, line, run_process

tool, db, tmp = sys.argv[1:4]

def ours():
    with open(f"{tmp}/dump.json", "w") as out:
        return run_process([tool, "dump", db, "--json"], stdout=out)

header("data-history database, 1 M rows")
s = alternate({"ours": ours, "peer": lambda: run_process(["sqlite3", db, "SELECT * FROM DATA_HIST ORDER BY timestamp"])})
g = json.load(open(f"{tmp}/dump.json"))["groups"]["Data_History"]
if g["Time"]["len"] != 1000000 or g["delta_Time"]["max"] != 250:
    sys.exit("the load did not give the 1M ordered rows")
line("datahist_load_1M", s["ours"]["wall"], s["peer"]["wall"])
line("datahist_load_1M_cpu", s["ours"]["cpu"], s["peer"]["cpu"])
PYEOF
