#!/usr/bin/env bash
# Makes the pictures of the user manual (docs/manual/*.png) from the real windows: a demo library is
# generated and each window is opened on it by its button, as the operator would.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" --target lendora_manual_shots
QT_QPA_PLATFORM=offscreen "$root/build/tests/lendora_manual_shots" "$root/docs/manual"
