#!/usr/bin/env bash
# Every translation is complete: lupdate, run on a copy of each resources/translations/*.ts
# against today's sources, finds no text without a translation and no translation of a text the
# sources no longer have; and no text a user reads bypasses translation, in the core as in the
# window (find_untranslated.py). The command line (cli/) speaks English only, the one language the
# scripts that read it can count on, so its texts are not looked at.
# Usage: check_translations.sh SOURCE_DIR LUPDATE
set -euo pipefail
src=$1
lupdate=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
checked=0
if ! python3 "$(dirname "$0")/find_untranslated.py" "$src" common filelist convert app; then
  failed=$((failed + 1))
fi
for ts in "$src"/resources/translations/clipwend_*.ts; do
  copy="$work/$(basename "$ts")"
  cp "$ts" "$copy"
  (cd "$src" && "$lupdate" -silent -I . -locations none common filelist convert cli app -ts "$copy")
  checked=$((checked + 1))
  if grep -q -E 'type="(unfinished|vanished|obsolete)"' "$copy"; then
    failed=$((failed + 1))
    echo "$(basename "$ts") is not complete; these texts need a translation (or are gone from the sources):"
    grep -B3 -E 'type="(unfinished|vanished|obsolete)"' "$copy" | grep '<source>' | sed 's/^ */  /'
    echo "Run: cmake --build build --target update_translations, then translate them in Linguist."
  fi
done
[ "$checked" -gt 0 ] || { echo "no translations found in $src/resources/translations"; exit 1; }
echo "$checked translation(s) checked, $failed failure(s)"
[ "$failed" -eq 0 ]
