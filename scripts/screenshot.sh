#!/usr/bin/env bash
# Takes a screenshot of the real main window on a library folder: scripts/screenshot.sh FOLDER OUT.png
set -euo pipefail
folder=$(realpath "$1"); out=$(realpath -m "$2")
bin=$(realpath "$(dirname "$0")/../build/lendora")
cd "$folder"
xvfb-run -a -s "-screen 0 1024x600x24" bash -c "
  \"$bin\" & pid=\$!
  sleep \${LENDORA_SHOT_DELAY:-3}
  import -window root \"$out\"
  convert \"$out\" -bordercolor black -border 1 -trim +repage \"$out\"
  kill \$pid; wait \$pid 2>/dev/null || true"
