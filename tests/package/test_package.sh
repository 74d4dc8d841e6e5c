#!/usr/bin/env bash
# The Debian package as a user meets it: built with cpack, unpacked into a temporary folder (never
# installed), its control data, licence, menu entry, icons and bash completion checked, lintian
# run on it, and the unpacked program started under Xvfb with a fresh settings folder: its window
# appears, and the samples it records are the ones in the unpacked installation folder.
# Usage: test_package.sh BUILD_DIR SOURCE_DIR LOADED_SAMPLES_PROGRAM
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Inside Xvfb: start the program, wait for its window to be mapped and its first settings to be
# on disk, check that it is still running a moment later, then end it.
if [ "${1:-}" = --inside-xvfb ]; then
  program=$2 settings=$3 log=$4
  QT_QPA_PLATFORM=xcb "$program" >"$log" 2>&1 &
  pid=$!
  for ((tick = 0; tick < 300; tick++)); do
    kill -0 "$pid" 2>/dev/null || fail "the program ended at start: $(cat "$log")"
    if xwininfo -name Clipwend 2>/dev/null | grep -q 'Map State: IsViewable' && [ -s "$settings" ]; then
      sleep 1
      kill -0 "$pid" 2>/dev/null || fail "the program ended after showing its window: $(cat "$log")"
      kill "$pid"
      wait "$pid" || true
      exit 0
    fi
    sleep 0.1
  done
  kill "$pid"
  fail "no Clipwend window within 30 seconds: $(cat "$log")"
fi

build=$(realpath "$1") source=$(realpath "$2") loaded_samples=$(realpath "$3")
for tool in cpack dpkg-deb lintian desktop-file-validate appstreamcli Xvfb xauth xwininfo file; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/setup.sh"
done
[ -f /usr/share/bash-completion/bash_completion ] || fail "bash-completion is missing: run scripts/setup.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== build the package"
cpack --config "$build/CPackConfig.cmake" -B "$work/cpack" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  fail "cpack failed"
}
debs=("$work"/cpack/clipwend_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single clipwend .deb"
deb=${debs[0]}
echo "$(basename "$deb")"

echo "== control file"
dpkg-deb -f "$deb" Package Maintainer Section Depends Recommends
[ "$(dpkg-deb -f "$deb" Maintainer)" = "Veltrane <support@veltrane.example>" ] || fail "wrong maintainer"
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ *//; s/[ (].*//')
for needed in ffmpeg libqt6widgets6 libqt6gui6 libqt6core6; do
  grep -qx "$needed" <<<"$depends" || fail "Depends lacks $needed"
done
# Only the converter and the shared libraries the program loads; nothing of the build.
while read -r name; do
  case "$name" in
    *-dev | *-dev-tools | *-bin | cmake | g++* | gcc* | make | pkgconf | xvfb | xauth | lintian) fail "Depends names a build tool: $name" ;;
    ffmpeg | lib*) ;;
    *) fail "Depends names an unexpected package: $name" ;;
  esac
done <<<"$depends"
# German for Qt's own buttons and file dialog, wanted but not needed to run.
[ "$(dpkg-deb -f "$deb" Recommends)" = qt6-translations-l10n ] || fail "Recommends is not qt6-translations-l10n"

echo "== lintian"
lintian_status=0
findings=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) || lintian_status=$?
grep -v 'root privileges' <<<"$findings" || true
[ "$lintian_status" -eq 0 ] || fail "lintian reports errors or warnings"

echo "== unpack"
root=$work/root
dpkg-deb -x "$deb" "$root"
app=$root/usr/lib/clipwend
[ "$(readlink "$root/usr/bin/clipwend")" = ../lib/clipwend/clipwend ] || fail "usr/bin/clipwend is no relative link to the program"
[ -x "$app/clipwend" ] && [ -f "$app/HAND-M.CUR" ] && [ -f "$app/drag.ico" ] && [ -d "$app/x" ] ||
  fail "the installation folder is incomplete: $(ls -A "$app")"
[ -f "$root/usr/share/man/man1/clipwend.1.gz" ] || fail "no manual page"
copyright=$root/usr/share/doc/clipwend/copyright
[ -f "$copyright" ] || fail "no copyright file"
# The machine-readable form: every file is under the GPL, version 3 or later, whose text Debian
# ships once for all packages.
sed -n '/^Files: \*$/,/^$/p' "$copyright" | grep -qx 'License: GPL-3+' || fail "the copyright file gives another licence"
grep -qF '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point to the GPL's text"
cmp -s "$source/LICENSE" /usr/share/common-licenses/GPL-3 || fail "LICENSE is not the GPL's text"
version=$(dpkg-deb -f "$deb" Version)
zcat "$root/usr/share/doc/clipwend/changelog.gz" | head -1 | grep -qF "clipwend ($version)" ||
  fail "packaging/changelog has no entry for version $version"

echo "== menu entry and icons"
entry=$root/usr/share/applications/clipwend.desktop
desktop-file-validate "$entry" || fail "the menu entry is not valid"
grep -qx 'Icon=clipwend' "$entry" || fail "the menu entry names another icon"
# File managers offer "Open With Clipwend" for AVI files and hand over any number of them.
grep -qx 'Exec=clipwend %F' "$entry" || fail "the menu entry does not take files: $(grep '^Exec=' "$entry")"
# Newer systems type AVI files as video/vnd.avi, older ones as video/x-msvideo and its aliases.
avi_types="video/x-msvideo video/avi video/msvideo video/vnd.avi"
mime_types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' '\n')
for type in $avi_types; do
  grep -qx "$type" <<<"$mime_types" || fail "the menu entry does not offer to open $type"
done
for size in 16 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/clipwend.png
  file "$icon" | grep -q "PNG image data, $size x $size," || fail "no ${size}x${size} icon"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/clipwend.svg" ] || fail "no scalable icon"

echo "== software centre metadata"
metainfo=$root/usr/share/metainfo/org.veltrane.Clipwend.metainfo.xml
[ -f "$metainfo" ] || fail "no AppStream metainfo file"
# --no-net: the maker's web site is not reachable from a build machine; every check that needs
# no network still runs.
appstreamcli validate --no-net "$metainfo" || fail "the metainfo file is not valid"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo file has no release $version"
grep -qF '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" || fail "the metainfo file names another licence"
for type in $avi_types; do
  grep -qF "<mediatype>$type</mediatype>" "$metainfo" || fail "the metainfo file does not provide $type"
done
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -f "$root/usr/share/applications/$launchable" ] || fail "the metainfo file launches \"$launchable\", which is not in the package"
for image in $(sed -n 's:.*<image[^>]*>\(.*\)</image>.*:\1:p' "$metainfo"); do
  [ -f "$source/docs/$(basename "$image")" ] || fail "the screenshot $image is not one of docs/"
done

echo "== bash completion"
completion=$root/usr/share/bash-completion/completions/clipwend
[ -f "$completion" ] || fail "no bash completion file"
# A folder with AVI files in three letter cases, a file of another kind, folders and a name that
# looks like an option.
corpus=$work/completion
mkdir -p "$corpus/out dir" "$corpus/sub"
touch "$corpus/a.avi" "$corpus/Clip.AVI" "$corpus/mixed.Avi" "$corpus/notes.txt" "$corpus/-odd.avi"
# Prints what bash offers for a command line typed up to its end, one name a line, sorted; the
# command line is split at blanks, as bash splits these.
completions_for() {
  (cd "$corpus" && bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    COMP_LINE=$2 COMP_POINT=${#2}
    read -ra COMP_WORDS <<<"$2"
    [[ $2 == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _clipwend clipwend "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | sort' _ "$completion" "$1")
}
# Each case: the command line, a tab, then the names expected, separated by "|", or "(nothing)".
while IFS=$'\t' read -r line expected; do
  [ "$expected" != "(nothing)" ] || expected=
  offered=$(completions_for "$line" | paste -sd '|')
  [ "$offered" = "$expected" ] || fail "completing \"$line\" offers \"$offered\", expected \"$expected\""
done <<'CASES'
clipwend --conv	--convert
clipwend --convert -o 	out dir|sub
clipwend --output-folder=o	out dir
clipwend --convert 	-odd.avi|Clip.AVI|a.avi|mixed.Avi|out dir|sub
clipwend --files-from 	-odd.avi|Clip.AVI|a.avi|mixed.Avi|notes.txt|out dir|sub
clipwend --quality 	(nothing)
clipwend --convert -- -	-odd.avi
CASES

echo "== answers without a display"
version_text=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/clipwend" --version) ||
  fail "the unpacked program does not answer --version without a display"
[ "$(head -1 <<<"$version_text")" = "clipwend $version" ] || fail "the unpacked program prints another version: $version_text"
grep -qx 'License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.' <<<"$version_text" ||
  fail "--version names no licence: $version_text"

echo "== start the unpacked program"
mkdir -p "$work/config" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
settings=$work/config/Veltrane/Clipwend.conf
HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime \
  "$source/scripts/with_xvfb.sh" "$0" --inside-xvfb "$root/usr/bin/clipwend" "$settings" "$work/program.log"
cat "$settings"

echo "== samples from the unpacked installation folder"
[ "$(ls -A "$source/resources/Samples" 2>/dev/null)" = "$(ls -A "$app/Samples" 2>/dev/null)" ] ||
  fail "the package's Samples/ differs from resources/Samples/"
expected=
[ -d "$app/Samples" ] && expected=$(find "$app/Samples" -maxdepth 1 -type f -iname '*.avi' | sort)
if [ -z "$expected" ]; then
  echo "no sample videos in resources/Samples: loading them is not checked"
else
  grep -q '^Snapshot=.' "$settings" || fail "the unpacked program recorded no samples"
  loaded=$(HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
    "$loaded_samples" | sort)
  echo "$loaded"
  [ "$loaded" = "$expected" ] || fail "the samples loaded are not the unpacked ones; expected: $expected"
fi
echo "package test passed"
