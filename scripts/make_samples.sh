#!/usr/bin/env bash
# Makes Clipwend's own sample videos in resources/Samples/ from ffmpeg's built-in test sources:
# short AVI files, one without sound. Run from anywhere; the outputs are committed.
set -euo pipefail

out="$(cd "$(dirname "$0")/.." && pwd)/resources/Samples"
mkdir -p "$out"

# Bit-exact, metadata-free encodes so a rerun gives the same bytes.
common=(-hide_banner -loglevel error -y)
exact=(-fflags +bitexact -flags:v +bitexact -flags:a +bitexact -map_metadata -1)
video=(-c:v mpeg4 -q:v 6 -pix_fmt yuv420p)
audio=(-c:a pcm_u8 -ar 8000 -ac 1)

ffmpeg "${common[@]}" -f lavfi -i "testsrc=size=160x120:rate=15:duration=2" \
  -f lavfi -i "sine=frequency=440:sample_rate=8000:duration=2" \
  "${exact[@]}" "${video[@]}" "${audio[@]}" -shortest "$out/sample-testsrc.avi"

ffmpeg "${common[@]}" -f lavfi -i "smptebars=size=160x120:rate=15:duration=2" \
  "${exact[@]}" "${video[@]}" -an "$out/sample-smptebars.avi"

ffmpeg "${common[@]}" -f lavfi -i "mandelbrot=size=160x120:rate=15" -t 2 \
  -f lavfi -i "sine=frequency=660:beep_factor=4:sample_rate=8000:duration=2" \
  "${exact[@]}" "${video[@]}" "${audio[@]}" -shortest "$out/sample-mandelbrot.avi"

ls -l "$out"
