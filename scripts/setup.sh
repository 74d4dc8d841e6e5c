#!/usr/bin/env bash
# Installs what Clipwend needs from Debian's packages. Quick when everything is there already;
# without root it prints the one command to run instead of trying.
set -euo pipefail

packages=(
  cmake g++ make pkgconf
  qt6-base-dev qt6-base-dev-tools libgl-dev
  ffmpeg
  xvfb xauth xdotool
  fonts-liberation
)
# The Debian package and its test: dpkg-shlibdeps, file (for cpack), lintian, the menu entry
# and AppStream checks, and xwininfo.
packages+=(dpkg-dev file lintian desktop-file-utils appstream x11-utils)
# The package test completes command lines with the installed bash completion.
packages+=(bash-completion)
# The stop test asks a window to close as a window manager does, through libxcb.
packages+=(libxcb1-dev)
# Several command-line conversions spread by GNU parallel, as the README shows.
packages+=(parallel)
# The suite checks that the code keeps the house style.
packages+=(clang-format)
# Translations: lupdate and lrelease with their CMake functions, and Qt's own translations that
# the program loads beside its own.
packages+=(qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-translations-l10n)
# The build makes the user guide that Help opens from the README with a script of ours.
packages+=(python3)
# The trash tests read what the program moved to the trash with another reader of the desktop's
# trash, and put it back with it.
packages+=(trash-cli)
# `make fuzz` alone: clang with libFuzzer and the sanitizers' runtime.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Clipwend needs these Debian packages. Please run:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
