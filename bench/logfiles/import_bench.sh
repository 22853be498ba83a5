#!/usr/bin/env bash
# Import of a 60-minute raw log (GPS 10 Hz, IMU 400 Hz) with `morvane-tool import` against `cp`
# of the same file in the same run. Both sides leave a flushed file: ours copies in 64 KiB chunks
# with progress and an fsync before the rename; the peer is `cp` followed by `sync FILE`. Runs
# alternate ours/peer into fresh folders with the source in the page cache; prints the median
# with min-max and one line: import_60min ours=<s> peer=<s> ratio=<peer/ours>.
# Usage: bench/logfiles/import_bench.sh [BUILD_DIR]   (REPS, default 7)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
REPS="${REPS:-7}"
TOOL="$BUILD_DIR/morvane-tool"
GEN="$BUILD_DIR/morvane-samplegen"
for exe in "$TOOL" "$GEN"; do
  [[ -x "$exe" ]] || { echo "missing $exe (build morvane-tool and morvane-samplegen first)" >&2; exit 1; }
done
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$GEN" --out "$dir/sd" --date 2024-06-01 --logs 1 --minutes 60 --rate-imu 400 >/dev/null
src="$dir/sd/2024-06-01/LOG01.qdl"
cat "$src" >/dev/null  # page cache
ls -l "$src" | awk '{printf "raw log: %.1f MB\n", $5 / 1e6}'

now() { date +%s.%N; }
ours=() peer=()
for ((i = 0; i < REPS; i++)); do
  rm -rf "$dir/root" "$dir/cp" && mkdir -p "$dir/cp" && sync
  t0=$(now); "$TOOL" import "$dir/root" 2024-06-01 "$src" >/dev/null; t1=$(now)
  ours+=("$(python3 -c "print($t1 - $t0)")")
  t0=$(now); cp "$src" "$dir/cp/LOG01.qdl" && sync "$dir/cp/LOG01.qdl"; t1=$(now)
  peer+=("$(python3 -c "print($t1 - $t0)")")
  cmp -s "$src" "$dir/root/2024-06-01/LOG01.qdl" || { echo "import differs from the source" >&2; exit 1; }
done
python3 - "${ours[*]}" "${peer[*]}" <<'PYEOF'
import statistics, sys
ours = [float(x) for x in sys.argv[1].split()]
peer = [float(x) for x in sys.argv[2].split()]
mo, mp = statistics.median(ours), statistics.median(peer)
print(f"ours median {mo:.3f} s ({min(ours):.3f}-{max(ours):.3f}), cp+sync median {mp:.3f} s ({min(peer):.3f}-{max(peer):.3f})")
print(f"import_60min ours={mo:.4f} peer={mp:.4f} ratio={mp / mo:.2f}")
PYEOF
