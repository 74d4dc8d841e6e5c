#!/usr/bin/env bash
# Renders the application icon resources/clipwend.svg into the PNG sizes of the hicolor icon
# theme under resources/icons/. The PNGs are committed, so a build needs no SVG renderer; run
# this after changing the SVG (needs rsvg-convert from librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
command -v rsvg-convert >/dev/null || {
  echo "rsvg-convert is missing: apt-get install librsvg2-bin" >&2
  exit 1
}
for size in 16 32 48 64 128 256; do
  folder=resources/icons/hicolor/${size}x${size}/apps
  mkdir -p "$folder"
  rsvg-convert -w "$size" -h "$size" resources/clipwend.svg -o "$folder/clipwend.png"
  echo "wrote $folder/clipwend.png"
done
