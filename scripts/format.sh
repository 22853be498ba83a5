#!/usr/bin/env bash
# Formats the C++ sources (src, tests, bench, tools) with the checked-in .clang-format.
# With --check nothing is changed: the files whose formatting differs are listed and the script
# fails. CLANG_FORMAT overrides the binary (the style is tuned for clang-format 14).
set -euo pipefail
cd "$(dirname "$0")/.."
CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
check=0
[ "${1:-}" = "--check" ] && check=1

mapfile -d '' files < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.hpp' \) -print0 2>/dev/null | sort -z)
((${#files[@]})) || { echo "format: no sources found"; exit 1; }

if ((!check)); then
  printf '%s\0' "${files[@]}" | xargs -0 -n 40 -P "$(nproc)" "$CLANG_FORMAT" -i --style=file
  exit 0
fi

# Each file is compared with what clang-format makes of it; a batch prints the names that differ
# (one short line each, so parallel batches never mix their lines).
mapfile -t differ < <(printf '%s\0' "${files[@]}" |
  xargs -0 -n 40 -P "$(nproc)" bash -c 'for f; do "$0" --style=file "$f" | cmp -s - "$f" || echo "$f"; done' \
    "$CLANG_FORMAT" | sort)
if ((${#differ[@]})); then
  printf '%s\n' "${differ[@]}"
  echo "format: ${#differ[@]} of ${#files[@]} files differ from .clang-format (scripts/format.sh applies it)"
  exit 1
fi
echo "format: ${#files[@]} files match .clang-format"
