#!/usr/bin/env bash
# Makes the README's screenshots from the real program under Xvfb, with a fresh settings folder
# and a fixed Desktop path so the picture does not show the machine it was made on:
#   docs/window.png         the window after a run over the sample videos plus one file that is
#                           no video, each row showing what became of its file
#   docs/final-message.png  the message at the end of that run, which lists the file that is no
#                           video and counts the files
#   docs/window-running.png the window during a run over the samples, under a dark desktop
#                           palette: two files converting at once, their percentages in the list
#                           and in the bar, the third waiting
# The videos are copied to a fixed folder first, so the paths shown are the same everywhere, and
# every run converts two files at once, whatever the cores of the machine that makes the pictures.
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
home=$(mktemp -d)
videos=/tmp/clipwend-screenshots
trap 'rm -rf "$home" "$videos"' EXIT

rm -rf "$videos"
mkdir -p "$videos/MP4"
# The sample without sound goes last: its encode tells no progress until its end (the encoder
# holds its first frames back, and no sound moves the output on meanwhile), and the running
# picture is to show two files moving.
samples=()
for name in sample-mandelbrot sample-testsrc sample-smptebars; do
  cp "$build/Samples/$name.avi" "$videos/"
  samples+=(--add "$videos/$name.avi")
done
echo "These are notes, not a video." >"$videos/notes.avi"

# Each picture starts the program afresh, as a first start on a new machine whose only stored
# choice is two files at once.
shoot() {
  rm -rf "$home/.config"
  mkdir -p "$home/.config/Veltrane"
  printf '[General]\nFilesAtOnce=2\n' >"$home/.config/Veltrane/Clipwend.conf"
  HOME=/home/you XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home \
    scripts/with_xvfb.sh "$build/clipwend_screenshot" "$@"
}

if shoot "${samples[@]}" --add "$videos/notes.avi" --folder "$videos/MP4/" \
  --click "Start Converting" --window-after "Done." docs/window.png; then
  echo "wrote docs/window.png"
else
  echo "no final message: does \"Start Converting\" run the conversion yet?" >&2
  exit 1
fi
rm -f "$videos"/MP4/*

# The run is paced at the videos' own speed, so the list is caught halfway through the files.
cat >"$home/paced-ffmpeg" <<'PACED'
#!/bin/sh
exec ffmpeg -re "$@"
PACED
chmod +x "$home/paced-ffmpeg"
if CLIPWEND_FFMPEG=$home/paced-ffmpeg shoot --dark "${samples[@]}" --folder "$videos/MP4/" \
  --click "Start Converting" --list-shows '^Converting [4-6][0-9] %$' \
  --list-shows '^Converting [3-7][0-9] %$' --list-shows '^Waiting$' \
  --bar-reads " % · 2 of 3" docs/window-running.png; then
  echo "wrote docs/window-running.png"
else
  echo "the list never showed two files converting and one waiting" >&2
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
