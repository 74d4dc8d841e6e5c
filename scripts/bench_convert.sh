#!/usr/bin/env bash
# Builds and runs the conversion benchmark: prints the window-to-shell-loop time ratio for
# 20 sources of 2 s (goal at most 1.05) and for 3 sources of 20 s (goal at most 1.01).
# Each side runs ROUNDS times, alternating; the figure is the median of the paired ratios. Run it
# on a quiet machine (BENCH_VERBOSE=1 prints every round).
# Usage: scripts/bench_convert.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
rounds="${2:-9}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_convert -j2 >/dev/null
"$build/bench_convert" "$rounds"
