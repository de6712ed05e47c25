#!/usr/bin/env bash
# Installs what the tests need, builds and runs every test (offscreen, each bounded in time).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_packages.sh" run test
"$root/scripts/build.sh" -DLENDORA_WERROR=ON
cd "$root/build"
ctest --output-on-failure -j2
