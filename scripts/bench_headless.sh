#!/usr/bin/env bash
# clipwend --convert --jobs 2 against the plain sequential loop of the same converter commands,
# and its peak memory with 1,000 sources. Usage: scripts/bench_headless.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target bench_headless -j 2 >/dev/null
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
"$build/bench_headless" "${2:-3}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
