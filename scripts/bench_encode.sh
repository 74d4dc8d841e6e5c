#!/usr/bin/env bash
# Builds and runs the encode benchmark: prints the ratio of the playable-MP4 encode's time to the
# plain "ffmpeg -i SOURCE -y -b:v Nk OUTPUT.mp4" over 20 already-fine two-second sources (goal at
# most 1.05), as the median of ROUNDS paired rounds (BENCH_VERBOSE=1 prints every round).
# Usage: scripts/bench_encode.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
rounds="${2:-9}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_encode -j2 >/dev/null
"$build/bench_encode" "$rounds"
