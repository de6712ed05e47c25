#!/usr/bin/env bash
# The code's layout is the formatter's: lists every C++ file that clang-format 14 (Debian 12's, installed by
# scripts/install_packages.sh test) would change, and fails when there is one; the tests run it (the check
# "format"). Tables of test cases stand between "// clang-format off" and "// clang-format on", a row a line.
#   scripts/check_format.sh [SOURCE_DIR]        scripts/check_format.sh --fix   rewrites the files instead
set -euo pipefail
fix=false; [ "${1:-}" = --fix ] && { fix=true; shift; }
cd "${1:-$(dirname "$0")/..}"
formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "$formatter is missing: scripts/install_packages.sh test installs it" >&2; exit 1; }
mapfile -t files < <(find app data ui desk records reviews settings admin tests bench -type f \( -name '*.cpp' -o -name '*.h' \) | sort)
if $fix; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  "$formatter" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf '%s\n' "${bad[@]}" | sed 's|$|   <- not as clang-format 14 lays it out (scripts/check_format.sh --fix)|'
  exit 1
fi
