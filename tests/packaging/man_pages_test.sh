#!/usr/bin/env bash
# Every option a program's --help lists is in its manual page.
# Args: the source tree's packaging/man folder, then the programs.
set -uo pipefail
man_dir=$1
shift
failures=0
for program in "$@"; do
  name=$(basename "$program")
  # The page's text with groff's escaped minus signs as plain ones.
  page=$(sed 's/\\-/-/g' "$man_dir/$name.1")
  help=$(QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$program" --help 2>/dev/null) || {
    echo "FAIL $name --help: status $?"
    failures=$((failures + 1))
    continue
  }
  # "  -h, --help  ..." gives -h and --help.
  options=$(grep -oE '^ +-[-a-z]*(, -[-a-z]+)?' <<<"$help" | tr ',' '\n' | tr -d ' ')
  for option in $options; do
    if grep -qE -- "(^|[^-a-z])$option([^-a-z]|$)" <<<"$page"; then
      echo "ok   $name $option"
    else
      echo "FAIL $name.1 does not mention $option, which $name --help lists"
      failures=$((failures + 1))
    fi
  done
done
((failures == 0))
