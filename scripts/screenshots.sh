#!/usr/bin/env bash
# Makes the README's screenshots from the real program under Xvfb, with a fresh settings folder
# and a fixed Desktop path so the picture does not show the machine it was made on.
# Usage: scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=/home/you XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home xvfb-run -a "$build/clipwend_screenshot" docs/window.png
echo "wrote docs/window.png"
