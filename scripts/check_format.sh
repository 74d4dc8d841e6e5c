#!/usr/bin/env bash
# Fails when a C++ file does not match .clang-format, naming each such file. The suite runs it, so
# code that slips out of the house style fails CI instead of piling up. One clang-format over all
# files: starting it once per file made this the slowest test of the suite.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' listed < <(git ls-files -z -- '*.cpp' '*.h')
else
  mapfile -d '' listed < <(find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
# A file deleted but not yet staged is still listed by git.
files=()
for f in "${listed[@]}"; do
  [ -f "$f" ] && files+=("$f")
done
[ ${#files[@]} -gt 0 ] || exit 0
if report=$(printf '%s\0' "${files[@]}" | xargs -0 clang-format --dry-run --Werror 2>&1); then
  exit 0
fi
# Each difference is reported as "FILE:LINE:COLUMN: error: ..."; name every file once.
bad=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if [ -z "$bad" ]; then
  echo "$report" >&2
  exit 1
fi
while IFS= read -r f; do
  echo "not formatted: $f (run: clang-format -i $f)" >&2
done <<<"$bad"
exit 1
