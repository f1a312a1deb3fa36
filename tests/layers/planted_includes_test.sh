#!/usr/bin/env bash
# The layer check (scripts/check-layers.sh) against includes planted one at a time
# into a copy of the core, each spelled as a slip would spell it: every plant must
# make the check of its file fail and be named. (The whole tree is the check's own
# test, layers_test.)
#   planted_includes_test.sh ROOT BUILD    (BUILD: the build whose compile commands are read)
set -euo pipefail
root=$(realpath "$1")
build=$(realpath "$2")

# file, TAB, the line planted into it, TAB, what the check must name.
plants=(
  $'series/numbers/parse.cpp\t#include "../run/report.h"\tseries/run/report.h'
  $'series/engine/stepper.cpp\t#include <series/run/errors.h>\tseries/run/errors.h'
  $'series/numbers/format.cpp\t#  include "series/run/texts.h"\tseries/run/texts.h'
  $'series/engine/step.cpp\t#include <QString>\tQString: Qt'
  $'series/run/report.cpp\t#include "ui/Unit1.h"\tui/Unit1.h'
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The copy: the core, the window's headers (for the last plant to find), the check,
# and the compile commands pointed at the copy.
mkdir -p "$work/tree/scripts" "$work/build"
cp -a "$root/series" "$root/ui" "$work/tree/"
cp "$root/scripts/check-layers.sh" "$work/tree/scripts/"
# The build folder first: it may lie inside the tree.
sed "s|$build|$work/build|g; s|$root/|$work/tree/|g" "$build/compile_commands.json" >"$work/build/compile_commands.json"
sed -n 's/^ *"directory": "\(.*\)",\{0,1\}$/\1/p' "$work/build/compile_commands.json" |
  sort -u | while read -r directory; do mkdir -p "$directory"; done

failures=0
for plant in "${plants[@]}"; do
  IFS=$'\t' read -r file line expected <<<"$plant"
  cp "$work/tree/$file" "$work/original"
  { echo "$line"; cat "$work/original"; } >"$work/tree/$file"
  status=0
  bash "$work/tree/scripts/check-layers.sh" "$work/build" "$file" >"$work/out" 2>&1 || status=$?
  cp "$work/original" "$work/tree/$file"
  named=$(grep -c "^check-layers: $file includes $expected" "$work/out" || true)
  if ((status == 1 && named > 0)); then
    echo "ok: $line in $file: $(grep -c '^check-layers: ' "$work/out") includes named"
  else
    echo "FAILED: $line in $file: exit $status, the plant named $named times" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0)) || exit 1
echo "planted includes: ${#plants[@]} caught"
