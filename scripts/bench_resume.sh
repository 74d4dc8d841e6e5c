#!/usr/bin/env bash
# A resumed archive run: `clipwend --convert --skip-existing --keep-folders` over 1,000 sources in
# 10 card folders whose MP4s are all there already. Goal: under 2 s, and no converter started (the
# converter is a wrapper that counts its starts). Usage: scripts/bench_resume.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
rounds=${2:-3}
cmake --build "$build" --target clipwend -j 2 >/dev/null
program=$(realpath "$build/clipwend")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/config" "$work/out"
export TEMP="$work/tmp" XDG_CONFIG_HOME="$work/config" CLIPWEND_FFMPEG="$work/counting-ffmpeg"
unset DISPLAY WAYLAND_DISPLAY XDG_RUNTIME_DIR TMPDIR
cat >"$CLIPWEND_FFMPEG" <<SCRIPT
#!/bin/sh
echo start >>"$work/starts"
exec ffmpeg "\$@"
SCRIPT
chmod +x "$CLIPWEND_FFMPEG"

# One real clip and its real MP4, linked into every place a finished run leaves them; the MP4 was
# written after the clip, so none is older than its source.
ffmpeg -v error -f lavfi -i testsrc2=s=160x120:r=25:d=1 -c:v mpeg4 "$work/clip.avi"
"$program" --convert -q -o "$work" "$work/clip.avi" >/dev/null 2>&1
for card in $(seq -w 1 10); do
  mkdir -p "$work/Archive/card$card" "$work/out/Archive/card$card"
  for clip in $(seq -w 1 100); do ln "$work/clip.avi" "$work/Archive/card$card/MVI_0$clip.AVI"; done
done
for card in $(seq -w 1 10); do
  for clip in $(seq -w 1 100); do ln "$work/clip.mp4" "$work/out/Archive/card$card/MVI_0$clip.mp4"; done
done
rm -f "$work/starts"

best=
for _ in $(seq "$rounds"); do
  start=$(date +%s.%N)
  status=0
  "$program" --convert -q --skip-existing --keep-folders -j 2 -o "$work/out" "$work/Archive" >"$work/report" 2>"$work/summary" ||
    status=$?
  seconds=$(echo "$(date +%s.%N) - $start" | bc)
  if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc)" = 1 ]; then best=$seconds; fi
done
skipped=$(grep -c '^skipped' "$work/report" || true)
starts=0
[ -f "$work/starts" ] && starts=$(wc -l <"$work/starts")
printf 'resumed run over 1,000 finished sources: %.3f s (goal under 2 s), %d skipped, exit %d, converter started %d times (goal 0)\n' \
  "$best" "$skipped" "$status" "$starts"
