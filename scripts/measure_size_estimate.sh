#!/usr/bin/env bash
# How close the size estimate comes to the MP4s the program really makes: the sample clips,
# camera-like MJPEG clips with PCM sound and Xvid-like MPEG-4 clips with MP3 sound (made here with
# ffmpeg, pictures with noise so they do not compress to nothing), each converted by
# `clipwend --convert` at the given qualities. Prints a Markdown table: the estimate, the real
# MP4, and the error in percent (positive: the estimate is larger than the MP4).
# Usage: scripts/measure_size_estimate.sh [BUILD_DIR] [QUALITY...]   (defaults: build, 100 50)
set -euo pipefail
build=$(realpath "${1:-build}")
shift || true
qualities=("$@")
[ ${#qualities[@]} -gt 0 ] || qualities=(100 50)
cd "$(dirname "$0")/.."
cmake --build "$build" --target clipwend estimate_sizes -j 2 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/clipwend-estimate.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/clips"
cp resources/Samples/*.avi "$work/clips/"
make_clip() { ffmpeg -v error -y "$@"; }
noise="testsrc2=s=640x480:r=30:d=6,noise=alls=12:allf=t"
make_clip -f lavfi -i "$noise" -f lavfi -i "sine=f=440:r=48000:d=6" -ac 2 \
  -c:v mjpeg -q:v 3 -c:a pcm_s16le "$work/clips/camera-mjpeg-640x480.avi"
make_clip -f lavfi -i "testsrc2=s=320x240:r=15:d=8,noise=alls=8:allf=t" -f lavfi -i "sine=f=300:r=22050:d=8" \
  -c:v mjpeg -q:v 5 -c:a pcm_u8 "$work/clips/camera-mjpeg-320x240-mono.avi"
make_clip -f lavfi -i "$noise" -f lavfi -i "sine=f=440:r=44100:d=6" -ac 2 \
  -c:v mpeg4 -vtag XVID -b:v 1500k -c:a libmp3lame -b:a 128k "$work/clips/xvid-640x480-mp3.avi"
make_clip -f lavfi -i "testsrc2=s=720x400:r=25:d=10,noise=alls=6:allf=t" -f lavfi -i "sine=f=500:r=44100:d=10" \
  -c:v mpeg4 -vtag XVID -b:v 900k -c:a libmp3lame -b:a 96k "$work/clips/xvid-720x400-mp3-96k.avi"

echo "| Clip | Source | Quality | Estimate | MP4 | Error |"
echo "|---|---:|---:|---:|---:|---:|"
for quality in "${qualities[@]}"; do
  rm -rf "$work/out" && mkdir "$work/out"
  "$build/clipwend" --convert -q --quality "$quality" -o "$work/out" "$work/clips"/*.avi >/dev/null 2>&1 || true
  "$build/estimate_sizes" "$quality" "$work/clips"/*.avi | while IFS=$'\t' read -r estimate clip; do
    name=$(basename "$clip" .avi)
    mp4="$work/out/$name.mp4"
    [ -f "$mp4" ] || { echo "| $name | | $quality | $estimate | no MP4 | |"; continue; }
    real=$(stat -c %s "$mp4")
    awk -v n="$name" -v s="$(stat -c %s "$clip")" -v q="$quality" -v e="$estimate" -v r="$real" \
      'BEGIN { printf "| %s | %.0f kB | %d | %.0f kB | %.0f kB | %+.1f %% |\n", n, s / 1000, q, e / 1000, r / 1000, (e - r) * 100 / r }'
  done
done
