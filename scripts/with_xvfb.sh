#!/usr/bin/env bash
# Runs a command inside a private Xvfb server and returns the command's exit status.
#
# The server chooses a free display number itself and reports it through -displayfd once it
# accepts clients. `xvfb-run -a` instead looks for a free number and then starts the server on
# it, so a second X server starting at the same moment can take the number in between ("could
# not connect to display"). Clients need a fresh random cookie, as with xvfb-run: other users of
# the machine cannot connect.
#
# Usage: with_xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]
#   -s replaces the default server arguments "-screen 0 1280x1024x24", as with xvfb-run.
set -euo pipefail

server_arguments=(-screen 0 1280x1024x24)
if [ "${1:-}" = -s ]; then
  read -ra server_arguments <<<"${2:?-s needs the server arguments}"
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: $0 [-s \"SERVER ARGUMENTS\"] COMMAND [ARGUMENT...]" >&2
  exit 2
fi
for tool in Xvfb xauth; do
  command -v "$tool" >/dev/null || {
    echo "$0: $tool is missing: run scripts/setup.sh" >&2
    exit 2
  }
done

folder=$(mktemp -d)
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$folder"
}
trap stop_server EXIT
# The EXIT trap runs on these too, so an interrupted run leaves no server behind.
trap 'exit 130' INT
trap 'exit 143' TERM

# The server loads every cookie of its file whatever display the entry names, so the cookie is
# stored before the number is known and filed under the real number for the clients afterwards.
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
: >"$folder/server" # xauth warns about a file that does not exist
xauth -q -f "$folder/server" add :0 MIT-MAGIC-COOKIE-1 "$cookie"

mkfifo "$folder/displayfd"
# -noreset: by default the server resets itself whenever its last client leaves, and a client
# that connects during the reset is refused. A test that ends one program and starts the next
# (with only a short-lived xdotool in between) would then see the next start abort at random.
Xvfb -displayfd 3 -noreset -nolisten tcp -auth "$folder/server" "${server_arguments[@]}" \
  3>"$folder/displayfd" >"$folder/log" 2>&1 &
server=$!
# Reading ends with the number, or with nothing when the server exits before it is ready.
number=
read -r -t 30 number <"$folder/displayfd" || true
if ! [[ "$number" =~ ^[0-9]+$ ]]; then
  echo "$0: Xvfb did not start: $(cat "$folder/log")" >&2
  exit 1
fi

export DISPLAY=:$number XAUTHORITY=$folder/client
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
status=0
"$@" || status=$?
exit "$status"
