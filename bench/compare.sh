#!/usr/bin/env bash
# Every comparison of our code with a peer or a floor, one script per area, all on the method of
# bench/bench_common.py: ours and the other side run in turn (A B A B ...), after one untimed run
# of each (both warm), BENCH_RUNS timed runs each (default and least 7); each line reads
#   name ours=median[min-max] peer=median[min-max] ratio=median(peer)/median(ours)
# in seconds (above 1: ours faster). Where files are written, CPU seconds and the wall seconds
# until the files are on disk are separate lines (…_cpu, …_flushed). Each script says what its
# lines compare. Areas whose programs are not built are left out.
#   bench/data/data_compare.py      trace operations vs NumPy/SciPy
#   bench/floor_compare.py          ours vs a floor in the same benchmark program (downsampling,
#                                   chart data, laps, processing steps, loaders)
#   bench/store/mat_compare.py      data-set files vs SciPy savemat/loadmat and vs the disk floors
#   bench/formats/convert_compare.py  conversion of a 60-minute log vs reading it and writing its
#                                   files
#   bench/logfiles/import_bench.sh  import vs cp + sync
#   bench/formats/datahist_bench.sh data-history dump vs the sqlite3 command line
#   bench/exports/gpx_bench.sh      GPX export vs gpsbabel
#   bench/web/bridge_bench.sh       browser bridge vs the npm Socket.IO server in Node
#   bench/web/chart_bench.sh        chart requests through the bridge vs in-process calls
#   bench/web/progressive_load_bench.sh  progressive vs plain load of a large log
# Usage: bench/compare.sh [BUILD_DIR]   (BENCH_RUNS, BENCH_MIN_TIME)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${1:-${BUILD_DIR:-build}}"
PY=/usr/bin/python3  # Debian's interpreter, which has NumPy and SciPy
B="$BUILD_DIR/bench"
if [[ ! -x "$B/mv_bench_data" ]]; then
  echo "missing $B/mv_bench_data (build the bench targets first)" >&2
  exit 1
fi

"$PY" bench/data/data_compare.py "$BUILD_DIR"
"$PY" bench/floor_compare.py "$BUILD_DIR"
[[ -x "$B/mv_bench_store" ]] && "$PY" bench/store/mat_compare.py "$BUILD_DIR"
[[ -x "$B/mv_bench_formats" ]] && "$PY" bench/formats/convert_compare.py "$BUILD_DIR"
if [[ -x "$BUILD_DIR/morvane-tool" && -x "$BUILD_DIR/morvane-samplegen" ]]; then
  bench/logfiles/import_bench.sh "$BUILD_DIR" | grep -v '^raw log'
  command -v gpsbabel >/dev/null && bench/exports/gpx_bench.sh "$BUILD_DIR" | grep -v 'MB$'
fi
if [[ -x "$BUILD_DIR/morvane-tool" ]] && command -v sqlite3 >/dev/null; then
  bench/formats/datahist_bench.sh "$BUILD_DIR" | grep -v '^database'
fi
if [[ -x "$BUILD_DIR/morvane" && -d web/node_modules/socket.io ]]; then
  bench/web/bridge_bench.sh "$BUILD_DIR"
fi
if [[ -x "$BUILD_DIR/morvane" && -x "$B/mv_bench_services" && -d web/node_modules/socket.io-client ]]; then
  bench/web/chart_bench.sh "$BUILD_DIR"
fi
if [[ -x "$BUILD_DIR/morvane" && -x "$BUILD_DIR/morvane-samplegen" && -d web/node_modules/socket.io-client ]]; then
  bench/web/progressive_load_bench.sh "$BUILD_DIR"
fi
