#!/usr/bin/env bash
# The conversion run as a user meets it: the built `clipwend` in a real X server (Xvfb), started
# with the sources as "Open With Clipwend" starts it, with its own choice of files at once (as
# many as the processor has cores), "Start Converting" clicked with the pointer, timed from the
# click to the final message. Against it, the loop of the README's two commands (`ffmpeg -i` for
# the bitrates, then the encode) that a user would type into a shell, one source after the other,
# and `clipwend --convert` over the same sources with its own choice of jobs.
# Prints, each the median of ROUNDS paired rounds in which the three sides take turns at going
# first:
#   20 two-second 320x240 sources: window / loop (goal at most 0.72) and window / clipwend
#     --convert (goal at most 1.05);
#   six twelve-second 640x480 MJPEG sources with stereo PCM sound, as cameras write them: window /
#     loop (goal at most 0.75), window / clipwend --convert beside it for reference.
# BENCH_VERBOSE=1 prints every round. Run it on a quiet machine: the load average is printed
# before and after.
# Usage: scripts/bench_convert.sh [BUILD_DIR] [ROUNDS] [short|long]   (short: only the 20 sources,
#   long: only the six)
set -euo pipefail
build=$(realpath "${1:-build}")
cd "$(dirname "$0")/.."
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
# fixed number can clash with another server starting at the same moment. -noreset keeps it from
# resetting (and refusing the next start) each time the window closes.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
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

make_sources() { # small|mjpeg FOLDER COUNT
  mkdir -p "$2"
  case $1 in
    small)
      ffmpeg -v error -y -f lavfi -i "testsrc2=s=320x240:r=25:d=2" -f lavfi -i "sine=d=2" \
        -c:v mpeg4 -b:v 800k -c:a mp3 -shortest "$2/clip 01.avi"
      ;;
    mjpeg)
      ffmpeg -v error -y -f lavfi -i "testsrc2=s=640x480:r=30:d=12" \
        -f lavfi -i "sine=f=440:sample_rate=48000:d=12" -c:v mjpeg -q:v 3 -pix_fmt yuvj422p \
        -c:a pcm_s16le -ac 2 -shortest "$2/clip 01.avi"
      ;;
  esac
  for i in $(seq -w 2 "$3"); do cp "$2/clip 01.avi" "$2/clip $i.avi"; done
}

# The README's commands, one source after the other; at quality 100 the video's target is the
# bitrate that `ffmpeg -i` shows on its Duration line, and each audio track gets the smaller of
# its own bitrate and the AAC encoder's default (69 kb/s mono, 128 kb/s stereo: the sources here
# have no other layouts).
cat >"$work/loop.sh" <<'LOOP'
set -e
for source in "$1"/*.avi; do
  info=$(ffmpeg -i "$source" 2>&1 || true)
  b=$(sed -n 's/.*bitrate: \([0-9]*\) kb\/s.*/\1/p' <<<"$info" | tail -n 1)
  audio=()
  track=0
  while read -r line; do
    kb=$(sed -n 's/.* \([0-9][0-9]*\) kb\/s.*/\1/p' <<<"$line")
    case $line in *" mono,"*) cap=69 ;; *) cap=128 ;; esac
    [ -n "$kb" ] && audio+=("-b:a:$track" "$((kb < cap ? kb : cap))k")
    track=$((track + 1))
  done < <(grep 'Stream #.*: Audio:' <<<"$info" || true)
  name=$(basename "$source" .avi)
  ffmpeg -nostats -loglevel level+warning -i "$source" -y -map '0:V:0?' -map '0:a?' \
    -vf 'format=yuv420p,crop=floor(iw/2)*2:floor(ih/2)*2:0:0,yadif=deint=interlaced' \
    -c:v libx264 -profile:v high -b:v "${b}k" -c:a aac -movflags +faststart "${audio[@]}" -f mp4 "$2/$name.mp4" </dev/null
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
  "$clipwend" --convert --quiet --quality 100 --output-folder "$2" "$1" >/dev/null 2>&1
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
  # No list kept from the last round, and no files-at-once stored: the window's default counts.
  rm -f "$work/config/Veltrane/Clipwend.filelist"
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
  xdotool mousemove --window "$main" 268 542 click 1 # "Start Converting"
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

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
verdict() { awk -v v="$1" -v g="$2" 'BEGIN { print (v <= g ? "ok" : "OVER") }'; }

compare() { # LABEL KIND COUNT LOOP_GOAL [COMMAND_LINE_GOAL]
  local sources=$work/$2x$3 out=$work/out
  make_sources "$2" "$sources" "$3"
  local by_loop=() by_cli=() cli_by_loop=() windows=() loops=() clis=() round side window loop cli
  for round in $(seq "$rounds"); do
    for side in $(seq 0 2 | awk -v r="$round" '{ print ($1 + r) % 3 }'); do
      case $side in
        0) loop=$(time_loop "$sources" "$out") ;;
        1) window=$(time_window "$sources" "$out") ;;
        2) cli=$(time_command_line "$sources" "$out") ;;
      esac
      [ "$(count_mp4 "$out")" -eq "$3" ] || { echo "a run made $(count_mp4 "$out") of $3 MP4 files" >&2; exit 1; }
    done
    [ -n "${BENCH_VERBOSE:-}" ] && echo "  round $round: window $window s, clipwend --convert $cli s, loop $loop s"
    by_loop+=("$(ratio "$window" "$loop")")
    by_cli+=("$(ratio "$window" "$cli")")
    cli_by_loop+=("$(ratio "$cli" "$loop")")
    windows+=("$window")
    loops+=("$loop")
    clis+=("$cli")
  done
  local m_loop m_cli
  m_loop=$(printf '%s\n' "${by_loop[@]}" | median)
  m_cli=$(printf '%s\n' "${by_cli[@]}" | median)
  echo "$1:"
  printf '  window / loop               %.3f  goal at most %s  %s\n' "$m_loop" "$4" "$(verdict "$m_loop" "$4")"
  if [ -n "${5:-}" ]; then
    printf '  window / clipwend --convert %.3f  goal at most %s  %s\n' "$m_cli" "$5" "$(verdict "$m_cli" "$5")"
  else
    printf '  window / clipwend --convert %.3f\n' "$m_cli"
  fi
  printf '  clipwend --convert / loop   %.3f\n' "$(printf '%s\n' "${cli_by_loop[@]}" | median)"
  printf '  median times: window %.2f s, clipwend --convert %.2f s, loop %.2f s\n' \
    "$(printf '%s\n' "${windows[@]}" | median)" "$(printf '%s\n' "${clis[@]}" | median)" \
    "$(printf '%s\n' "${loops[@]}" | median)"
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores), $rounds round(s)"
[ "$only" = long ] || compare "20 sources of 2 s, 320x240" small 20 0.72 1.05
[ "$only" = short ] || compare "6 sources of 12 s, 640x480 MJPEG with stereo PCM sound" mjpeg 6 0.75
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
