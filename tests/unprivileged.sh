#!/usr/bin/env bash
# Runs Qt Test functions as the unprivileged user "nobody", for what root cannot meet (a folder
# closed to us). Exits 77 (skipped) when not run as root (the test then runs as it is), without
# setpriv, or when nobody cannot reach the test binary.
# Usage: unprivileged.sh TEST_BINARY [TEST_FUNCTION...]
set -euo pipefail

binary=$1
shift
[ "$(id -u)" -eq 0 ] || { echo "not root: the ordinary run covers this"; exit 77; }
command -v setpriv >/dev/null || { echo "setpriv is missing"; exit 77; }
as_nobody() { HOME=/tmp setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
as_nobody test -x "$binary" || { echo "nobody cannot reach $binary"; exit 77; }
as_nobody "$binary" "$@"
