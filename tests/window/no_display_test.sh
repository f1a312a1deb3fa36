#!/usr/bin/env bash
# Started where no window can open, the program says so in one line and ends with
# status 1, in place of Qt's abort (status 134, a core file, advice to reinstall).
# --version still answers.
# Args: the program.
set -uo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

# Args: what the case is, then the environment the program gets (nothing else).
expect_no_window() {
  local what=$1
  shift
  env -i "$@" "$program" >"$dir/out" 2>"$dir/err" </dev/null
  local status=$?
  local last
  last=$(tail -n 1 "$dir/err")
  if ((status != 1)) || [[ -s "$dir/out" ]] || [[ "$last" != "Reihe: needs a graphical session"* ]] ||
    grep -qi reinstall "$dir/err"; then
    echo "FAIL $what: status $status, stdout $(wc -c <"$dir/out") bytes, stderr:"
    cat "$dir/err"
    failures=$((failures + 1))
  else
    echo "ok   $what: $last"
  fi
}

expect_no_window "no display named"
if [[ $(wc -l <"$dir/err") -ne 1 ]]; then
  echo "FAIL no display named: more than one line"
  failures=$((failures + 1))
fi
# A display named in the environment that is not there (a stale DISPLAY).
display=:$((90 + RANDOM % 100))
while [[ -e /tmp/.X11-unix/X${display#:} ]]; do display=:$((${display#:} + 1)); done
expect_no_window "DISPLAY=$display, no X server" "DISPLAY=$display"
expect_no_window "WAYLAND_DISPLAY with no compositor" \
  "WAYLAND_DISPLAY=reihe-no-compositor" "XDG_RUNTIME_DIR=$dir" "XDG_SESSION_TYPE=wayland"
# --help and --version need no window.
# Qt's runtime folder as the test gives it (tests/CMakeLists.txt), not one in /tmp.
version=$(env -i ${XDG_RUNTIME_DIR:+"XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"} "$program" --version 2>/dev/null)
if [[ "$version" =~ ^Reihe\ [0-9]+\.[0-9]+\.[0-9]+$ ]]; then
  echo "ok   --version: $version"
else
  echo "FAIL --version without a display: '$version'"
  failures=$((failures + 1))
fi
((failures == 0))
