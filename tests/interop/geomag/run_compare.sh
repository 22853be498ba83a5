#!/bin/sh
# Installs the pinned geomagnetism package when missing, then compares its declinations with ours.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$here/node_modules/geomagnetism" ] || (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
exec node "$here/compare_geomagnetism.mjs" "$1"
