#!/bin/sh
# Installs the pinned candied package when missing, then compares its decoding with ours.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$here/node_modules/candied" ] || (cd "$here" && npm ci --no-audit --no-fund >/dev/null)
exec node "$here/compare_candied.mjs" "$1" "$2"
