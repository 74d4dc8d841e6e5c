#!/usr/bin/env bash
# The built program as a user meets it: start `clipwend` in a real X server with a fresh settings
# folder, click "Load Sample/Example Files", answer No, click "Start Converting", wait for the
# final message and find one MP4 per sample in the chosen output folder. Then, in a second start
# whose converter reads at the videos' own pace, stop a run: "Stop Converting", answer Yes, and
# find the run ended within a second with no converter and no file left in its output folder.
# Usage: smoke_binary.sh BUILD_DIR
set -euo pipefail

build=$(cd "$1" && pwd)
if [ -z "${SMOKE_IN_X:-}" ]; then
  export SMOKE_IN_X=1
  exec "$(dirname "$0")/../../scripts/with_xvfb.sh" -s "-screen 0 1024x768x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM # the rest of the suite runs offscreen; this test wants the real server

work=$(mktemp -d)
app_pid=
# A failure shows how the program fared and what it said, since its folder goes with the test.
cleanup() {
  local status=$? ended=0
  if [ "$status" -ne 0 ] && [ -n "$app_pid" ]; then
    if kill -0 "$app_pid" 2>/dev/null; then
      echo "smoke: clipwend (pid $app_pid) was still running" >&2
    else
      wait "$app_pid" 2>/dev/null || ended=$?
      echo "smoke: clipwend (pid $app_pid) had ended with status $ended (above 128: signal $((ended - 128)))" >&2
    fi
    for log in "$work"/*.log; do
      [ -f "$log" ] && { echo "--- $(basename "$log"):"; cat "$log"; } >&2
    done
  fi
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

out=$work/out
mkdir -p "$out" "$work/config/Veltrane" "$work/home"
export XDG_CONFIG_HOME=$work/config HOME=$work/home TEMP=$work
cat > "$work/config/Veltrane/Clipwend.conf" <<CONF
[General]
Option1=True
Option2=False
Slider1=100
Text1=$out/
CONF

fail() { echo "smoke: $*" >&2; exit 1; }

# Prints the newest of exactly $1 visible windows titled Clipwend, waiting up to $2 seconds;
# fails quietly when they do not appear in time.
try_windows() {
  local want=$1 deadline=$((SECONDS + $2)) ids
  while [ $SECONDS -lt $deadline ]; do
    ids=$(xdotool search --onlyvisible --name '^Clipwend$' 2>/dev/null || true)
    if [ "$(printf '%s\n' "$ids" | grep -c .)" -eq "$want" ]; then
      printf '%s\n' "$ids" | tail -n 1
      return 0
    fi
    sleep 0.2
  done
  return 1
}

wait_for_windows() { try_windows "$1" "${2:-60}" || fail "expected $1 Clipwend window(s) within ${2:-60} s"; }

# Clicks at a point given in pixels of the main window (96 DPI: 15 twips to the pixel).
click_at() { xdotool mousemove --window "$main" "$1" "$2" click 1; }

# Answers the message box in front with a key, the pointer over it so it has the focus.
answer_box() {
  local box=$1 key=$2
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + 5))
  xdotool key --clearmodifiers "$key"
}

# "Load Sample/Example Files", answered No (do not open the Samples folder); a click that
# reaches a window still settling in is tried again.
load_samples() {
  local question= attempt
  for attempt in 1 2 3; do
    click_at 400 264
    question=$(try_windows 2 10) && break
  done
  [ -n "$question" ] || fail "the sample question did not appear ($1)"
  answer_box "$question" Escape
  wait_for_windows 1 30 >/dev/null
}

"$build/clipwend" >"$work/clipwend.log" 2>&1 &
app_pid=$!
main=$(wait_for_windows 1 30)

load_samples "first start"

click_at 268 542                      # "Start Converting"
final=$(wait_for_windows 2 240)       # the "Done." message

samples=$(find "$build/Samples" -maxdepth 1 -type f -iname '*.avi' | wc -l)
[ "$samples" -ge 1 ] || fail "no samples beside the binary"
made=0
for mp4 in "$out"/*.mp4; do
  [ -s "$mp4" ] || continue
  format=$(ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 "$mp4")
  case "$format" in *mp4*) made=$((made + 1)) ;; *) fail "$mp4 is not an MP4 ($format)" ;; esac
done
[ "$made" -eq "$samples" ] || fail "expected $samples MP4 files in the output folder, found $made"

answer_box "$final" Return
wait_for_windows 1 30 >/dev/null
kill -0 "$app_pid" || fail "clipwend ended unexpectedly"
echo "smoke: $made MP4 files made from the samples by the real program"

# The stop. The program is ended as a session ends it; the next start keeps its settings, with
# another output folder and a converter that reads in real time, so the run lasts long enough.
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
stopped_out=$work/stopped
mkdir -p "$stopped_out"
sed -i "s|^Text1=.*|Text1=$stopped_out/|" "$work/config/Veltrane/Clipwend.conf"
cat > "$work/paced-ffmpeg" <<'PACED'
#!/bin/sh
exec ffmpeg -re "$@"
PACED
chmod +x "$work/paced-ffmpeg"
CLIPWEND_FFMPEG=$work/paced-ffmpeg "$build/clipwend" >"$work/clipwend-stop.log" 2>&1 &
app_pid=$!
main=$(wait_for_windows 1 30)
load_samples "second start"

click_at 268 542                      # "Start Converting"
sleep 1
pgrep -P "$app_pid" >/dev/null || fail "no converter was running a second into the run"
click_at 268 542                      # now "Stop Converting"
question=$(wait_for_windows 2 10)
answer_box "$question" Return         # Yes, the default
stopped_at=$SECONDS
sleep 0.5
final=$(wait_for_windows 2 10)        # the "Stopped." message
[ $((SECONDS - stopped_at)) -le 2 ] || fail "the run took more than a second to stop"
pgrep -P "$app_pid" >/dev/null && { ps -o pid,ppid,stat,args --ppid "$app_pid" >&2; fail "a converter is still running after the stop"; }
leftovers=$(find "$stopped_out" -mindepth 1 | wc -l)
[ "$leftovers" -eq 0 ] || fail "the stopped run left $leftovers file(s) in its output folder"
answer_box "$final" Return
wait_for_windows 1 30 >/dev/null
kill -0 "$app_pid" || fail "clipwend ended after the stop"
echo "smoke: a run stopped with nothing left behind"
