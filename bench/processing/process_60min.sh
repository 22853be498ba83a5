#!/usr/bin/env bash
# Processing of a 60-minute sample log (GPS 10 Hz, IMU 400 Hz) with `morvane-tool process`:
# prints the step timer of the run, the sum of the steps, the whole command's wall time and
# the rest (loading LOG01.mat, storing LOG01_out.mat and the parameter files, start-up), the
# inertial steps' share of the steps, and the ratio of the steps to loading the converted file
# they work on (mv_bench_processing BM_LoadConverted on the same file, same run; target <= 1).
# The log is generated and converted once into a temporary folder (or KEEP_DIR).
# Usage: bench/processing/process_60min.sh [BUILD_DIR] [CONFIG]   (CONFIG default: default)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
CONFIG="${2:-default}"
REPS="${REPS:-3}"
TOOL="$BUILD_DIR/morvane-tool"
GEN="$BUILD_DIR/morvane-samplegen"
LOADBENCH="$BUILD_DIR/bench/mv_bench_processing"
for exe in "$TOOL" "$GEN" "$LOADBENCH"; do
  [[ -x "$exe" ]] || { echo "missing $exe (build morvane-tool, morvane-samplegen and mv_bench_processing first)" >&2; exit 1; }
done

dir="${KEEP_DIR:-$(mktemp -d)}"
[[ -n "${KEEP_DIR:-}" ]] || trap 'rm -rf "$dir"' EXIT
root="$dir/logfiles"
date_str=2024-06-01
if [[ ! -f "$root/$date_str/LOG01.mat" ]]; then
  "$GEN" --out "$root" --date "$date_str" --logs 1 --minutes 60 --rate-imu 400 >/dev/null
  "$TOOL" convert "$root" "$date_str" 1 >/dev/null
fi
ls -l "$root/$date_str/LOG01.mat" | awk '{printf "converted file: %.1f MB\n", $5 / 1e6}'

best_wall=""
for ((i = 0; i < REPS; i++)); do
  rm -rf "$root/$date_str/LOG01"  # every run is a first processing
  out="$(mktemp)"
  t0=$(date +%s.%N)
  "$TOOL" process "$root" "$date_str" 1 --config "$CONFIG" >"$out" 2>&1
  t1=$(date +%s.%N)
  wall=$(python3 -c "print(f'{$t1 - $t0:.3f}')")
  read -r steps imu < <(python3 - "$out" <<'PYEOF'
import re, sys
total = imu = 0.0
for l in open(sys.argv[1], encoding="utf-8", errors="replace"):
    m = re.match(r"- (ProcessDataFunc - \S+|ProcessMain - .+): ([0-9.]+) (ms|s|min)$", l.strip())
    if m:
        secs = float(m.group(2)) * {"ms": 1e-3, "s": 1.0, "min": 60.0}[m.group(3)]
        total += secs
        if re.search(r"Process_AGM(_Pre)?$", m.group(1)):
            imu += secs
print(f"{total:.3f} {imu:.3f}")
PYEOF
)
  if [[ -z "$best_wall" ]] || python3 -c "import sys; sys.exit(0 if $wall < $best_wall else 1)"; then
    best_wall=$wall; best_steps=$steps; best_imu=$imu; cp "$out" "$dir/best.txt"
  fi
  rm -f "$out"
done
echo "config: $CONFIG, best of $REPS runs"
grep -E "^- ProcessDataFunc|steps not part of this build" "$dir/best.txt" || true
python3 -c "w=$best_wall; s=$best_steps; print(f'processing steps: {s:.3f} s  whole command: {w:.3f} s  load/store/other: {w - s:.3f} s')"
# The loader prints its progress lines on standard output; the results go to a file.
MV_BENCH_CONVERTED="$root/$date_str/LOG01.mat" "$LOADBENCH" --benchmark_filter=BM_LoadConverted \
  --benchmark_repetitions="$REPS" --benchmark_out="$dir/load.json" --benchmark_out_format=json >/dev/null 2>&1
load=$(python3 -c "
import json
runs = [b for b in json.load(open('$dir/load.json'))['benchmarks'] if b.get('run_type') == 'iteration']
print(f\"{min(b['real_time'] for b in runs) / 1e3:.3f}\")")
python3 -c "s=$best_steps; i=$best_imu; l=$load
print(f'inertial steps (Process_AGM_Pre + Process_AGM): {i:.3f} s = {100 * i / s:.1f} % of the steps')
print(f'loading the converted file: {l:.3f} s  steps / loading: {s / l:.2f}  inertial steps / loading: {i / l:.2f}')"
