#!/usr/bin/env bash
# The conversion run as a user meets it: the built `clipwend` in a real X server (Xvfb), started
# with the sources as "Open With Clipwend" starts it, "Start Converting" clicked with the pointer,
# timed from the click to the final message. Against it, the loop of the README's two commands
# (`ffmpeg -i` for the bitrate, then the encode) that a user would type into a shell, and, for
# reference, `clipwend --convert --jobs 1` over the same sources.
# Prints the window-to-loop ratio for 20 sources of 2 s (goal at most 1.05) and for 3 sources of
# 20 s (goal at most 1.01), each the median of ROUNDS paired rounds; the three sides take turns at
# going first. BENCH_VERBOSE=1 prints every round. Run it on a quiet machine: the load average is
# printed before and after.
# Usage: scripts/bench_convert.sh [BUILD_DIR] [ROUNDS] [short|long]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
rounds=${2:-5}
only=${3:-}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target clipwend -j2 >/dev/null
clipwend=$build/clipwend

work=$(mktemp -d "${TMPDIR:-/tmp}/clipwend-bench.XXXXXX")
xvfb_pid=
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Our own X server on the first free display; -displayfd names it once it accepts clients, so no
# fixed number can clash with another server starting at the same moment.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(head -n 1 "$work/display")
unset QT_QPA_PLATFORM
# A fresh settings folder: no earlier choice or window position changes the run.
mkdir -p "$work/home" "$work/config/Veltrane"
export HOME=$work/home XDG_CONFIG_HOME=$work/config TEMP=$work

now() { date +%s.%N; }
seconds_since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

make_sources() { # FOLDER COUNT SECONDS
  mkdir -p "$1"
  ffmpeg -v error -y -f lavfi -i "testsrc2=s=320x240:r=25:d=$3" -f lavfi -i "sine=d=$3" \
    -c:v mpeg4 -b:v 800k -c:a mp3 -shortest "$1/clip 01.avi"
  for i in $(seq -w 2 "$2"); do cp "$1/clip 01.avi" "$1/clip $i.avi"; done
}

# The README's commands, one source after the other; at quality 100 the target is the bitrate
# that `ffmpeg -i` shows.
cat >"$work/loop.sh" <<'LOOP'
set -e
for source in "$1"/*.avi; do
  b=$(ffmpeg -i "$source" 2>&1 | sed -n 's/.*bitrate: \([0-9]*\) kb\/s.*/\1/p' | tail -n 1)
  name=$(basename "$source" .avi)
  ffmpeg -nostats -loglevel level+warning -i "$source" -y -map '0:V:0?' -map '0:a?' \
    -vf 'format=yuv420p,crop=floor(iw/2)*2:floor(ih/2)*2:0:0,yadif=deint=interlaced' \
    -c:v libx264 -profile:v high -b:v "${b}k" -c:a aac -movflags +faststart -f mp4 "$2/$name.mp4" </dev/null
done
LOOP

fresh_folder() { rm -rf "$1"; mkdir -p "$1"; }

count_mp4() { find "$1" -maxdepth 1 -name '*.mp4' -size +0 | wc -l; }

time_loop() { # SOURCES OUT
  fresh_folder "$2"
  local start
  start=$(now)
  bash "$work/loop.sh" "$1" "$2" 2>/dev/null
  seconds_since "$start"
}

time_command_line() { # SOURCES OUT
  fresh_folder "$2"
  local start
  start=$(now)
  "$clipwend" --convert --quiet --jobs 1 --quality 100 --output-folder "$2" "$1" >/dev/null 2>&1
  seconds_since "$start"
}

# The visible windows titled Clipwend, newest last.
windows() { xdotool search --onlyvisible --name '^Clipwend$' 2>/dev/null || true; }

wait_for_windows() { # COUNT TIMEOUT_SECONDS
  local deadline=$((SECONDS + $2)) ids
  while [ $SECONDS -lt "$deadline" ]; do
    ids=$(windows)
    if [ "$(printf '%s\n' "$ids" | grep -c .)" -eq "$1" ]; then
      printf '%s\n' "$ids" | tail -n 1
      return 0
    fi
    sleep 0.01
  done
  echo "expected $1 Clipwend window(s) within $2 s" >&2
  return 1
}

# Prints the id of the next top-level window mapped under the name Clipwend, as xev reports it.
# Waiting by blocking on xev's events costs no processor time, whereas polling with a new xdotool
# every few milliseconds would take a share of the cores from the converter being measured.
next_clipwend_mapped() { # FD_OF_XEV_OUTPUT
  local line window
  while read -r -u "$1" line; do
    case $line in
      *"event "*", window "*", override NO"*)
        window=${line#*, window }
        window=${window%%,*}
        [ "$(xdotool getwindowname "$window" 2>/dev/null)" = Clipwend ] && { echo "$window"; return 0; }
        ;;
    esac
  done
  return 1
}

time_window() { # SOURCES OUT
  fresh_folder "$2"
  cat >"$work/config/Veltrane/Clipwend.conf" <<CONF
[General]
Option1=True
Option2=False
Slider1=100
Text1=$2/
CONF
  "$clipwend" "$1"/*.avi >"$work/window.log" 2>&1 &
  app_pid=$!
  local main start seconds
  main=$(wait_for_windows 1 60)
  sleep 1 # let the list fill and the window settle, as it has by the time a user clicks
  coproc XEV { exec stdbuf -oL xev -root -event substructure; }
  sleep 0.2 # xev is listening
  start=$(now)
  xdotool mousemove --window "$main" 268 498 click 1 # "Start Converting"
  next_clipwend_mapped "${XEV[0]}" >/dev/null         # the final message
  seconds=$(seconds_since "$start")
  kill "$XEV_PID" 2>/dev/null
  wait "$XEV_PID" 2>/dev/null || true
  [ "$(windows | grep -c .)" -eq 2 ] || { echo "no final message in the window run" >&2; exit 1; }
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  echo "$seconds"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

compare() { # LABEL COUNT SECONDS GOAL
  local sources=$work/$2x$3 out=$work/out
  make_sources "$sources" "$2" "$3"
  local ratios=() references=() windows=() loops=() round side window loop cli
  for round in $(seq "$rounds"); do
    for side in $(seq 0 2 | awk -v r="$round" '{ print ($1 + r) % 3 }'); do
      case $side in
        0) loop=$(time_loop "$sources" "$out") ;;
        1) window=$(time_window "$sources" "$out") ;;
        2) cli=$(time_command_line "$sources" "$out") ;;
      esac
      [ "$(count_mp4 "$out")" -eq "$2" ] || { echo "a run made $(count_mp4 "$out") of $2 MP4 files" >&2; exit 1; }
    done
    [ -n "${BENCH_VERBOSE:-}" ] && echo "  round $round: window $window s, loop $loop s, --convert --jobs 1 $cli s"
    ratios+=("$(awk -v a="$window" -v b="$loop" 'BEGIN { print a / b }')")
    references+=("$(awk -v a="$cli" -v b="$loop" 'BEGIN { print a / b }')")
    windows+=("$window")
    loops+=("$loop")
  done
  printf '%s: window / loop %.3f (goal at most %s); clipwend --convert --jobs 1 / loop %.3f; median times: window %.2f s, loop %.2f s\n' \
    "$1" "$(printf '%s\n' "${ratios[@]}" | median)" "$4" "$(printf '%s\n' "${references[@]}" | median)" \
    "$(printf '%s\n' "${windows[@]}" | median)" "$(printf '%s\n' "${loops[@]}" | median)"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
[ "$only" = long ] || compare "20 sources of 2 s" 20 2 1.05
[ "$only" = short ] || compare "3 sources of 20 s" 3 20 1.01
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
