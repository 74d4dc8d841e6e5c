#!/usr/bin/env bash
# File-list benchmarks: "Add All" on a generated tree of 10,000 folders and 100,000 files (30,000
# of them *.avi in mixed letter case) against `find TREE -iname '*.avi' -type f` on the same warm
# tree, its peak memory above the idle window, 100,000 AddFileRow appends with the first paint, and
# 10,000 kept rows restored into the shown list. Then, in a real X server (Xvfb): the program's
# start-up, launch to first paint, with a kept list of 10,000 rows (half of them gone) against the
# same start-up with none, and clicks on the list during a run over 10,000 rows, each timed from
# its arrival to the list's next paint, with the tests' fake converter, which finishes a source in
# milliseconds, so that the rows' states change as fast as they ever can. Last, "Start Converting"
# with "Skip files already converted" ticked on 10,000 rows whose MP4 names are taken: from the
# click to the window's next turn of events, beside the time the plan takes on its own thread.
# And the MP4 sizes told before a run: the estimate for 10,000 listed files (its work alone, and in
# the window from a change to the line that shows it, with clicks on the list meanwhile), and the
# space check at Start over one file system.
# Usage: scripts/bench_filelist.sh [BUILD_DIR] [RUNS] [SECONDS]
#   (defaults: build, 5, 10; the best run of each counts, start-up times are medians of RUNS, and
#   the clicks go on for SECONDS of the run)
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/.."

runs=${2:-5}
click_seconds=${3:-10}
cmake --build "$build" --target bench_filelist bench_size_estimate make_bench_tree bench_startup_clipwend fake_ffmpeg -j 2 >/dev/null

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

# Start-up: a config folder of its own, with or without the kept list beside the settings file.
kept=$work/kept
mkdir -p "$kept/clips" "$kept/with/Veltrane" "$kept/without/Veltrane"
{
  printf 'clipwend file list 1\0'
  for i in $(seq -w 1 10000); do
    path=$kept/clips/clip$i.avi
    [ $((10#$i % 2)) -eq 0 ] && : >"$path"
    printf '%s\0' "$path"
  done
} >"$kept/with/Veltrane/Clipwend.filelist"
cat >"$work/startup.sh" <<'STARTUP'
# PROGRAM CONFIG_HOME RUNS: launch-to-first-paint milliseconds of each run, one a line.
program=$1; config=$2; runs=$3
XDG_CONFIG_HOME=$config HOME=$config "$program" >/dev/null 2>&1 # the first start records the samples
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  XDG_CONFIG_HOME=$config HOME=$config "$program" >/dev/null 2>&1
  echo $((($(date +%s%N) - start) / 1000000))
done
STARTUP
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
in_x() { QT_QPA_PLATFORM=xcb scripts/with_xvfb.sh "$@"; }
startup_kept_ms=$(in_x bash "$work/startup.sh" "$build/bench_startup_clipwend" "$kept/with" "$runs" | median)
startup_none_ms=$(in_x bash "$work/startup.sh" "$build/bench_startup_clipwend" "$kept/without" "$runs" | median)
[ -s "$kept/with/Veltrane/Clipwend.filelist" ] || { echo "the start-up lost the kept list" >&2; exit 1; }

clicks_out=$(CLIPWEND_FFMPEG=$build/fakes/fake_ffmpeg in_x "$build/bench_filelist" running "$click_seconds" 2>/dev/null)
best_skip=""; plan_ms=""
for _ in $(seq "$runs"); do
  skip_out=$(CLIPWEND_FFMPEG=$build/fakes/fake_ffmpeg "$build/bench_filelist" skipstart 2>/dev/null)
  skip_ms=$(field skip_start_click_ms <<<"$skip_out")
  if [ -z "$best_skip" ] || awk -v a="$skip_ms" -v b="$best_skip" 'BEGIN { exit !(a < b) }'; then
    best_skip=$skip_ms; plan_ms=$(field skip_plan_ms <<<"$skip_out")
  fi
done

best_estimate=""; estimate_out=""
for _ in $(seq "$runs"); do
  out=$("$build/bench_size_estimate" estimate 2>/dev/null)
  cpu=$(field estimate_10k_cpu_ms <<<"$out")
  if [ -z "$best_estimate" ] || awk -v a="$cpu" -v b="$best_estimate" 'BEGIN { exit !(a < b) }'; then
    best_estimate=$cpu; estimate_out=$out
  fi
done
best_space=""; space_out=""
for _ in $(seq "$runs"); do
  out=$("$build/bench_size_estimate" spacecheck 2>/dev/null)
  ms=$(field space_check_10k_afresh_ms <<<"$out")
  if [ -z "$best_space" ] || awk -v a="$ms" -v b="$best_space" 'BEGIN { exit !(a < b) }'; then best_space=$ms; space_out=$out; fi
done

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
printf '  start-up, 10,000 kept rows    %8.1f ms  (none kept: %s ms)  goal < 1000  %s\n' \
  "$startup_kept_ms" "$startup_none_ms" "$(verdict "$startup_kept_ms" 999.9)"
printf '  a click during a run          %8.1f ms  worst (median %s ms, 95 %% within %s ms, %s clicks)  goal < 100  %s\n' \
  "$(field click_worst_ms <<<"$clicks_out")" "$(field click_median_ms <<<"$clicks_out")" \
  "$(field click_p95_ms <<<"$clicks_out")" "$(field clicks <<<"$clicks_out" | cut -d. -f1)" \
  "$(verdict "$(field click_worst_ms <<<"$clicks_out")" 99.9)"
printf '    while the run converted %s rows a second, %s rows in %s s\n' "$(field rows_converted_per_s <<<"$clicks_out")" \
  "$(field rows_converted <<<"$clicks_out" | cut -d. -f1)" "$click_seconds"
printf '  Start, skip ticked, 10,000 rows %5.1f ms  (the plan off the window'"'"'s thread: %s ms)  goal < 100  %s\n' \
  "$best_skip" "$plan_ms" "$(verdict "$best_skip" 99.9)"
printf '  estimate, 10,000 listed files %6.1f ms  of work (%s ms on the clock, %s ms again for another quality)  goal <= 300  %s\n' \
  "$best_estimate" "$(field estimate_10k_ms <<<"$estimate_out")" "$(field estimate_10k_again_ms <<<"$estimate_out")" \
  "$(verdict "$best_estimate" 300)"
printf '    in the window: the line in %s ms, a click answered within %s ms meanwhile (worst of %s)  goal < 100  %s\n' \
  "$(field line_10k_ms <<<"$estimate_out")" "$(field line_click_worst_ms <<<"$estimate_out")" \
  "$(field line_clicks <<<"$estimate_out" | cut -d. -f1)" "$(verdict "$(field line_click_worst_ms <<<"$estimate_out")" 99.9)"
printf '  space check at Start, 10,000 rows %5.1f ms  (from the line'"'"'s figures: %s ms)  goal <= 50  %s\n' \
  "$best_space" "$(field space_check_10k_ms <<<"$space_out")" "$(verdict "$best_space" 50)"
[ "${rows%.*}" = "$found" ] || { echo "Add All listed ${rows%.*} rows, find $found files" >&2; exit 1; }
