#!/usr/bin/env bash
# Builds and runs the desk's benchmarks and prints the table of medians, floors and goals.
#   scripts/bench.sh [school] [large]      both sizes when none is named
# The libraries are generated once into build/bench-libraries/<size> and reused while they exist
# (delete the folder to make it anew). Google Benchmark flags may follow after "--".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=()
while [ $# -gt 0 ]; do
  case "$1" in
    school|large) sizes+=("$1"); shift ;;
    --) shift; break ;;
    *) echo "usage: scripts/bench.sh [school] [large] [-- benchmark flags]" >&2; exit 2 ;;
  esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(school large)
"$root/scripts/install_packages.sh" run bench
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLENDORA_BENCH=ON >/dev/null
cmake --build "$root/build" --target lendora lendora_generate lendora_bench lendora_reports_bench
mkdir -p "$root/build/bench-results"
results=()
for size in "${sizes[@]}"; do
  library="$root/build/bench-libraries/$size"
  [ -f "$library/lendora.sqlite" ] || "$root/build/lendora_generate" --size "$size" --seed 1 "$library"
  out="$root/build/bench-results/$size.tsv"
  QT_QPA_PLATFORM=offscreen "$root/build/lendora_bench" --size "$size" --library "$library" --out "$out" "$@" >&2
  QT_QPA_PLATFORM=offscreen "$root/build/lendora_reports_bench" --size "$size" --library "$library" --out "${out%.tsv}-reports.tsv" >&2
  results+=("$out" "${out%.tsv}-reports.tsv")
done
"$root/build/lendora_bench" --report "${results[@]}"
