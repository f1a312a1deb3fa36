#!/usr/bin/env bash
# A wrong command line ends the window's program with status 2 and a message
# naming the option, as reihe-cli's usage errors do; 1 stays for "no graphical
# session". Args: the program.
set -uo pipefail
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
failures=0
for args in "--bogus" "--step-by-step=yes" "-x"; do
  # shellcheck disable=SC2086  # the cases are split into their words on purpose
  QT_QPA_PLATFORM=offscreen "$program" $args >/dev/null 2>"$err" </dev/null
  status=$?
  name=$(sed 's/^-*//; s/=.*//' <<<"$args")
  if ((status != 2)) || ! grep -q "^Reihe: .*'-*$name'" "$err"; then
    echo "FAIL Reihe $args: status $status, stderr:"
    cat "$err"
    failures=$((failures + 1))
  else
    echo "ok   Reihe $args: $(tail -n 1 "$err")"
  fi
done
((failures == 0))
