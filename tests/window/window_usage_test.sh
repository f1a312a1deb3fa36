#!/usr/bin/env bash
# A wrong command line ends the window's program with status 2, a message naming
# the option or argument and the synopsis, as reihe-cli's usage errors do; 1 stays
# for "no graphical session", and a platform that cannot be opened is named. The
# help (also --help-all, with Qt's options) is written in the locale's charset.
# Args: the program.
set -uo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  cat "$dir/err"
  failures=$((failures + 1))
}

# Args: the environment (English texts unless it says otherwise), then the
# arguments; the status in $status. The window would open on no wrong command line:
# a watchdog ends it.
start() {
  local environment=$1
  shift
  # shellcheck disable=SC2086  # the environment is split into its assignments on purpose
  env QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 $environment timeout 20 "$program" "$@" \
    >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
}

# Args: what the message says after "Reihe: " (a grep pattern), then the
# arguments: they must end the program with status 2, that message and the synopsis.
usage_error() {
  local message=$1
  shift
  start "" "$@"
  if ((status != 2)) || ! grep -q "^Reihe: $message" "$dir/err" ||
    ! sed -n 2p "$dir/err" | grep -q "^Usage: .*Reihe \[options\]$"; then
    fail "Reihe $*: status $status, stderr:"
  else
    echo "ok   Reihe $*: $(head -n 1 "$dir/err")"
  fi
}

for args in "--bogus" "--step-by-step=yes" "-x" "25"; do
  # shellcheck disable=SC2086  # the cases are split into their words on purpose
  usage_error ".*'-*$(sed 's/^-*//; s/=.*//' <<<"$args")'" $args
done
# --threads takes 1 to 1024, as reihe-cli does; the message names the option and
# what it was given.
for value in 0 x +3 1025 99999999999999999999; do
  usage_error "--threads .*$value" --threads "$value"
done

# A platform Qt does not have, by the command line or the environment: the message
# names it and says which names it, not the display.
for named in "-platform" "QT_QPA_PLATFORM"; do
  if [[ $named == -platform ]]; then
    start "" -platform reihe-bogus
  else
    start "QT_QPA_PLATFORM=reihe-bogus"
  fi
  last=$(tail -n 1 "$dir/err")
  if ((status != 1)) ||
    [[ "$last" != "Reihe: the platform 'reihe-bogus' named by $named cannot be opened"* ]]; then
    fail "a platform named by $named that Qt has not: status $status, stderr:"
  else
    echo "ok   $named reihe-bogus: $last"
  fi
done

# --help-all lists Qt's options beside the program's.
start "" --help-all
if ((status != 0)) || ! grep -q -- '--platform' "$dir/out" || ! grep -q -- '--fast' "$dir/out"; then
  fail "--help-all: status $status, $(wc -l <"$dir/out") lines of stdout, stderr:"
else
  echo "ok   --help-all: $(wc -l <"$dir/out") lines"
fi

# In a Latin-1 locale, compiled here for the test alone, the help's "größer" and
# "für" are Latin-1.
latin1="LOCPATH=$dir LC_ALL=de_DE.ISO-8859-1"
localedef -i de_DE -f ISO-8859-1 "$dir/de_DE.ISO-8859-1" >/dev/null 2>&1 ||
  [[ -d "$dir/de_DE.ISO-8859-1" ]] || { echo "FAIL localedef could not build de_DE.ISO-8859-1"; exit 1; }
for option in "--help" "--help-all"; do
  start "$latin1" "$option"
  if ((status != 0)) || ! grep -q $'gr\xf6\xdfer' "$dir/out" || ! grep -q $'f\xfcr' "$dir/out" ||
    grep -q $'\xc3' "$dir/out"; then
    fail "Reihe $option in Latin-1: status $status, stdout: $(grep -a 'als a?' "$dir/out" | od -c | head -n 3)"
  else
    echo "ok   Reihe $option in Latin-1"
  fi
done
((failures == 0))
