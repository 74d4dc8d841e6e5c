#!/usr/bin/env bash
# Makes the README's screenshots from the real program under Xvfb, with a fresh settings folder
# and a fixed Desktop path so the picture does not show the machine it was made on:
#   docs/window.png         the window with the sample videos listed
#   docs/final-message.png  the message at the end of a run over the samples plus one file that
#                           is no video, so the message lists it
#   docs/window-running.png the window during a run, under a dark desktop palette, its bar
#                           showing the file in work, its percentage and the time left
# The videos are copied to a fixed folder first, so the paths shown are the same everywhere.
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
home=$(mktemp -d)
videos=/tmp/clipwend-screenshots
trap 'rm -rf "$home" "$videos"' EXIT

rm -rf "$videos"
mkdir -p "$videos/MP4"
samples=()
for f in "$build"/Samples/*.avi; do
  [ -e "$f" ] || continue
  cp "$f" "$videos/"
  samples+=(--add "$videos/$(basename "$f")")
done
echo "These are notes, not a video." >"$videos/notes.avi"

# Each picture starts the program afresh, as a first start on a new machine.
shoot() {
  rm -rf "$home/.config"
  HOME=/home/you XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home \
    scripts/with_xvfb.sh "$build/clipwend_screenshot" "$@"
}

shoot "${samples[@]}" docs/window.png
echo "wrote docs/window.png"

# The run is paced at the videos' own speed, so the bar is caught halfway through a file.
cat >"$home/paced-ffmpeg" <<'PACED'
#!/bin/sh
exec ffmpeg -re "$@"
PACED
chmod +x "$home/paced-ffmpeg"
if CLIPWEND_FFMPEG=$home/paced-ffmpeg shoot --dark "${samples[@]}" --folder "$videos/MP4/" \
  --click "Start Converting" --bar-reads "% · 2 of 3" docs/window-running.png; then
  echo "wrote docs/window-running.png"
else
  echo "the bar never showed the second file" >&2
  exit 1
fi
rm -f "$videos"/MP4/*

if shoot "${samples[@]}" --add "$videos/notes.avi" --folder "$videos/MP4/" \
  --click "Start Converting" --message "Done." docs/final-message.png; then
  echo "wrote docs/final-message.png"
else
  echo "no final message: does \"Start Converting\" run the conversion yet?" >&2
  exit 1
fi
