#!/usr/bin/env bash
# Installs what running needs, builds the desk and the library generator, prepares a library folder and
# starts the desk in it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  cat <<USAGE
usage: scripts/run.sh [--empty] [FOLDER]
Installs the packages that running needs (apt-get, through sudo when not root), builds the desk, prepares
FOLDER as a library and starts the desk on it. FOLDER defaults to ./library in the project.
  --empty   a new folder becomes an empty library (otherwise a demo library: about 40 pupils, 120 media)
  --help    this text
A folder that exists keeps everything it has; only missing files are created.
USAGE
}
size=demo; folder=""
while [ $# -gt 0 ]; do
  case "$1" in
    --help | -h) usage; exit 0 ;;
    --empty) size=empty; shift ;;
    --) shift; [ $# -le 1 ] || { usage >&2; exit 2; }; folder=${1:-}; break ;;
    -*) echo "scripts/run.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) [ -z "$folder" ] || { usage >&2; exit 2; }; folder=$1; shift ;;
  esac
done
folder=${folder:-$root/library}
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}${QT_QPA_PLATFORM:-}" ]; then
  echo "scripts/run.sh: no display to show the desk on (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in a desktop session." >&2
  exit 1
fi
"$root/scripts/install_packages.sh" run
"$root/scripts/build.sh" --target lendora --target lendora_generate
"$root/build/lendora_generate" --size "$size" "$folder"
cd "$folder"
exec "$root/build/lendora"
