#!/usr/bin/env bash
# Draws the pictures of the program's icon from resources/icons/lendora.svg, one per size that the desktop
# and the window use (rsvg-convert, Debian package librsvg2-bin). Run it after changing the drawing.
set -euo pipefail
cd "$(dirname "$0")/../resources/icons"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" lendora.svg -o "lendora-$size.png"
done
