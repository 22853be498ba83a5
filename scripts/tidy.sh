#!/usr/bin/env bash
# clang-tidy over src/ as errors, with the checks of .clang-tidy. Needs a configured and built
# build folder (default: build) for compile_commands.json and the depfiles that key the cache of
# clean results. usage: scripts/tidy.sh [BUILD_DIR] [--no-cache] [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/tidy.py "$@"
