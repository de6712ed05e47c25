#!/usr/bin/env bash
# Builds the Debian package of the desk from its install into build/package/lendora_<version>_<arch>.deb;
# install it with: sudo apt install ./build/package/lendora_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install_packages.sh" run package
cmake -S "$root" -B "$root/build/package" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DLENDORA_TESTS=OFF >/dev/null
cmake --build "$root/build/package" --target lendora
cd "$root/build/package"
cpack -G DEB
