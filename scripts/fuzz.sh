#!/bin/sh
# Builds the fuzz targets of the AVI header reader and the MP4 box reader with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for the given number of seconds.
#
#   scripts/fuzz.sh [SECONDS] [BUILD FOLDER]      (make fuzz FUZZ_SECONDS=600)
#
# FUZZ_TARGETS="aviheader" (or "mp4box") runs one of them alone.
# Seeds: small AVIs and MP4s that ffmpeg makes on the first run, and every input kept in
# tests/data/fuzz/. What the fuzzer learns stays in BUILD FOLDER/fuzz-corpus/, so a later run goes
# on from there; an input that makes a reader fail is written to BUILD FOLDER/fuzz-findings/ and
# the script exits non-zero. Keep such an input in tests/data/fuzz/ once it is fixed: test_aviheader
# reads every file there. The runs are niced and use one core each, one after the other.
set -eu

seconds=${1:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-fuzz}
clang=${FUZZ_CXX:-clang++-14}

CXX=$clang cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DCLIPWEND_FUZZ=ON >/dev/null
targets=${FUZZ_TARGETS:-aviheader mp4box}
for reader in $targets; do
    nice cmake --build "$build" --target "fuzz_$reader" -j "${JOBS:-2}"
done

seeds=$build/fuzz-seeds
if [ ! -d "$seeds" ]; then
    mkdir -p "$seeds/aviheader.tmp" "$seeds/mp4box.tmp"
    encode() { ffmpeg -v error -y "$@"; }
    picture="-f lavfi -i testsrc2=s=32x24:r=10:d=1"
    tone="-f lavfi -i sine=d=1:sample_rate=8000"
    # shellcheck disable=SC2086 # the inputs are word lists
    {
        encode $picture -c:v mjpeg "$seeds/aviheader.tmp/mjpeg.avi"
        encode $picture $tone -c:v mpeg4 -c:a libmp3lame "$seeds/aviheader.tmp/mpeg4-mp3.avi"
        encode $tone -c:a pcm_s16le "$seeds/aviheader.tmp/pcm.avi"
        encode $tone -c:a adpcm_ms "$seeds/aviheader.tmp/adpcm.avi"
        encode $picture $tone -c:v libx264 -c:a aac "$seeds/mp4box.tmp/plain.mp4"
        encode $picture $tone -c:v libx264 -c:a aac -movflags +faststart "$seeds/mp4box.tmp/faststart.mp4"
        encode $tone -c:a aac "$seeds/mp4box.tmp/sound.mp4"
    }
    mv "$seeds/aviheader.tmp" "$seeds/aviheader"
    mv "$seeds/mp4box.tmp" "$seeds/mp4box"
fi

status=0
for reader in $targets; do
    corpus=$build/fuzz-corpus/$reader
    findings=$build/fuzz-findings/$reader
    mkdir -p "$corpus" "$findings"
    case $reader in aviheader) dict=avi.dict ;; mp4box) dict=mp4.dict ;; esac
    kept=$root/tests/data/fuzz
    [ -d "$kept" ] || kept=
    echo "fuzz_$reader: $seconds s"
    # A header of 1 MB at most is read; 64 kB inputs reach every path, deep lists included.
    nice "$build/fuzz/fuzz_$reader" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -dict="$root/fuzz/$dict" -artifact_prefix="$findings/" -print_final_stats=1 \
        "$corpus" "$seeds/$reader" ${kept:+"$kept"} || status=1
done
exit $status
