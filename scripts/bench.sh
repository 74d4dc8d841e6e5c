#!/usr/bin/env bash
# Runs every benchmark and prints its figures. Usage: scripts/bench.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
echo "== Start-up"
scripts/with_xvfb.sh python3 scripts/bench_startup.py "$build"
echo "== Conversion run"
scripts/bench_convert.sh "$build"
echo "== Encode"
scripts/bench_encode.sh "$build"
echo "== Probe memory"
scripts/bench_probe_memory.sh "$build"
echo "== File list"
scripts/bench_filelist.sh "$build"
echo "== Converting without a window"
scripts/bench_headless.sh "$build"
echo "== A resumed archive run"
scripts/bench_resume.sh "$build"
echo "== Naming same-named sources"
cmake --build "$build" --target bench_output_names -j 2 >/dev/null
"$build/bench_output_names"
