#!/usr/bin/env bash
# Configures and builds into build/ (the program is build/lendora).
#   scripts/build.sh [-DCMAKE_OPTION=VALUE...] [--target NAME...]   everything unless targets are named
set -euo pipefail
cd "$(dirname "$0")/.."
options=(); targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) options+=("$1"); shift ;;
  esac
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${options[@]}" >/dev/null
cmake --build build "${targets[@]}"
