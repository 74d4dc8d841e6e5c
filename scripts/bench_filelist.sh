#!/usr/bin/env bash
# File-list benchmarks: "Add All" on a generated tree of 10,000 folders and 100,000 files (30,000
# of them *.avi in mixed letter case) against `find TREE -iname '*.avi' -type f` on the same warm
# tree, its peak memory above the idle window, 100,000 AddFileRow appends with the first paint, and
# 10,000 kept rows restored into the shown list.
# Usage: scripts/bench_filelist.sh [BUILD_DIR] [RUNS]   (defaults: build, 5; best run of each counts)
set -euo pipefail

build=${1:-build}
runs=${2:-5}
cmake --build "$build" --target bench_filelist make_bench_tree -j 2 >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/clipwend-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
echo "Generating the tree in $tree ..."
"$build/make_bench_tree" "$tree"

export QT_QPA_PLATFORM=offscreen
field() { awk -v k="$1" '$1 == k { print $2 }'; }
now_ms() { echo $(( $(date +%s%N) / 1000 )) | awk '{ printf "%.1f", $1 / 1000 }'; }

found=$(find "$tree" -iname '*.avi' -type f | wc -l) # also warms the tree
"$build/bench_filelist" addall "$tree" >/dev/null 2>&1

best_find=""; best_add=""; extra_mb=""; idle_mb=""; rows=""
for _ in $(seq "$runs"); do
  start=$(now_ms)
  find "$tree" -iname '*.avi' -type f >/dev/null
  end=$(now_ms)
  find_ms=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')
  out=$("$build/bench_filelist" addall "$tree" 2>/dev/null)
  add_ms=$(field addall_ms <<<"$out")
  rows=$(field addall_view_rows <<<"$out")
  idle_mb=$(field idle_peak_mb <<<"$out")
  run_extra=$(field addall_peak_extra_mb <<<"$out")
  if [ -z "$best_find" ] || awk -v a="$find_ms" -v b="$best_find" 'BEGIN { exit !(a < b) }'; then best_find=$find_ms; fi
  if [ -z "$best_add" ] || awk -v a="$add_ms" -v b="$best_add" 'BEGIN { exit !(a < b) }'; then best_add=$add_ms; fi
  if [ -z "$extra_mb" ] || awk -v a="$run_extra" -v b="$extra_mb" 'BEGIN { exit !(a > b) }'; then extra_mb=$run_extra; fi
done

rows_out=$("$build/bench_filelist" rows 2>/dev/null)
append_ms=$(field append_100k_ms <<<"$rows_out")
paint_ms=$(field first_paint_ms <<<"$rows_out")
restore_ms=$(field restore_10k_ms <<<"$("$build/bench_filelist" restore 2>/dev/null)")

verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "ok" : "OVER") }'; }
ratio=$(awk -v a="$best_add" -v b="$best_find" 'BEGIN { printf "%.2f", a / b }')
echo "Best of $runs runs:"
printf '  find -iname *.avi -type f     %8.1f ms  (%s files)\n' "$best_find" "$found"
printf '  Add All, click to last row    %8.1f ms  (%s rows)  ratio %s  goal <= 1.50  %s\n' \
  "$best_add" "${rows%.*}" "$ratio" "$(verdict "$ratio" 1.5)"
printf '  Add All peak memory above idle %7.1f MB  (idle window %s MB)  goal <= 20  %s\n' \
  "$extra_mb" "$idle_mb" "$(verdict "$extra_mb" 20)"
printf '  100,000 AddFileRow appends    %8.1f ms  goal < 100  %s\n' "$append_ms" "$(verdict "$append_ms" 100)"
printf '  first paint after them        %8.1f ms  goal < 20   %s\n' "$paint_ms" "$(verdict "$paint_ms" 20)"
printf '  10,000 kept rows restored     %8.1f ms  goal < 200  %s\n' "$restore_ms" "$(verdict "$restore_ms" 200)"
[ "${rows%.*}" = "$found" ] || { echo "Add All listed ${rows%.*} rows, find $found files" >&2; exit 1; }
