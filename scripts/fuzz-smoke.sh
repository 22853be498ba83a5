#!/usr/bin/env bash
# Builds every libFuzzer target with clang and runs each for a short time (seconds per target,
# default 20). A crash, hang or sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET="${1:-20}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DMV_FUZZ=ON \
  -DMV_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"
mkdir -p build-fuzz/corpus
# A sanitizer report ends the target at once (exit status non-zero), never just a log line.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="halt_on_error=1:abort_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
for target in build-fuzz/fuzz/fuzz_*; do
  name=$(basename "$target")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="tests/fuzz/seeds/${name#fuzz_}"
  echo "fuzz: $name for ${SECONDS_PER_TARGET}s"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  "$target" -max_total_time="$SECONDS_PER_TARGET" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
    -artifact_prefix="build-fuzz/$name-" \
    "${args[@]}" >"build-fuzz/$name.log" 2>&1 || { tail -40 "build-fuzz/$name.log"; exit 1; }
  # Belt and braces: a report that did not end the process still fails the run.
  if grep -qE "runtime error:|ERROR: (Address|Undefined|Leak)Sanitizer" "build-fuzz/$name.log"; then
    grep -m5 -E "runtime error:|ERROR: .*Sanitizer" "build-fuzz/$name.log"
    echo "fuzz: $name printed a sanitizer report"
    exit 1
  fi
done
echo "fuzz: all targets ran clean"
