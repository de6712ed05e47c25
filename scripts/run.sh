#!/usr/bin/env bash
# Installs what is needed, builds, prepares a library folder and starts the desk in it.
#   scripts/run.sh [--empty] [FOLDER]     FOLDER defaults to ./library, a demo library
# A folder that exists keeps everything it has; only missing files are created.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
size=demo
if [ "${1:-}" = "--empty" ]; then size=empty; shift; fi
folder=${1:-$root/library}
"$root/scripts/install_packages.sh"
"$root/scripts/build.sh"
"$root/build/lendora_generate" --size "$size" "$folder"
cd "$folder"
exec "$root/build/lendora"
