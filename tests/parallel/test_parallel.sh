#!/usr/bin/env bash
# An archive spread over several `clipwend --convert` processes with GNU parallel, all writing into
# one shared output folder: the pattern the README shows for several machines, with this machine
# standing in for each of them (--sshlogin ":" runs locally). Every source must come out once as a
# complete MP4, and nothing else may be left behind.
set -euo pipefail
build=$(cd "$1" && pwd)
command -v parallel >/dev/null || { echo "GNU parallel is not installed (Debian package parallel)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/archive/2024" "$work/archive/2025" "$work/out" "$work/temp" "$work/config"
export TEMP="$work/temp" XDG_CONFIG_HOME="$work/config"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

for i in 1 2 3 4 5 6 7 8; do
  year=2024; [ "$i" -gt 4 ] && year=2025
  ffmpeg -v error -f lavfi -i "testsrc2=s=160x120:r=25:d=1" -c:v mpeg4 "$work/archive/$year/clip $i.avi"
done

cd "$work"
# Two job slots on the one "machine", two files per invocation: four processes at once at most.
find archive -name '*.avi' -print0 |
  parallel --will-cite -0 --sshlogin 2/: -n 2 "$build/clipwend" --convert --quiet --jobs 1 --output-folder "$work/out" -- \
  > report.txt

fail() { echo "FAIL: $*" >&2; cat report.txt >&2; exit 1; }
[ "$(wc -l < report.txt)" -eq 8 ] || fail "expected 8 report lines"
[ "$(cut -f1 report.txt | sort -u)" = converted ] || fail "not every source was converted"
for i in 1 2 3 4 5 6 7 8; do
  mp4="$work/out/clip $i.mp4"
  grep -qF "	$mp4	" report.txt || fail "no line names $mp4"
  codec=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name -of csv=p=0 "$mp4") || fail "$mp4 does not play"
  [ "$codec" = h264 ] || fail "$mp4 holds $codec"
done
[ "$(ls -A out | wc -l)" -eq 8 ] || fail "stray files in the output folder: $(ls -A out)"
[ -z "$(ls -A "$TEMP/clipwend-$(id -u)")" ] || fail "reports left in the work folder"
echo "8 sources converted by parallel invocations into one folder"
