#!/usr/bin/env bash
# Builds and runs the probe memory benchmark: the peak memory of a bitrate probe whose converter
# prints 100 MB on its error stream against a normal probe's (goal: at most 10 MB more). The
# converter is the fake one the tests use, which can flood on demand.
# Usage: scripts/bench_probe_memory.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target bench_probe_memory fake_ffmpeg -j2 >/dev/null
"$build/bench_probe_memory" "$build/fakes/fake_ffmpeg"
