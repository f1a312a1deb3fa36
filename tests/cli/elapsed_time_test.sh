#!/usr/bin/env bash
# The elapsed seconds of a run on a clock the test controls (faketime): across local
# midnight, across whole days, and across both changes of summer time in Berlin,
# each report's seconds are the time that passed, never wrapped and never shifted
# by the hour the clocks were set.
# Usage: elapsed_time_test.sh CLI FAKETIME
#
# faketime's "iSTEP" moves its clock on by STEP seconds at every reading, the wall
# clock and the steady one alike. The run reads the clock at its start and once at
# each report, so report k must show k * STEP seconds.
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 CLI FAKETIME" >&2
  exit 2
fi
cli=$1
faketime=$2
export LC_ALL=C TZ=Europe/Berlin
# faketime comes in by LD_PRELOAD, before a sanitizer's runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

problems=0
# check NAME START STEP: START is a Berlin local time (unambiguous: an hour before
# the clocks go back); a = 20 step by step gives 37 reports.
check() {
  local name=$1 start=$2 step=$3 seconds
  # csv: n,s,estimate,seconds; the first line names the columns, the last the outcome
  seconds=$("$faketime" -f "@$start i$step" "$cli" --step-by-step --format csv 20 |
    awk -F, '$4 ~ /^[0-9]+$/ { printf "%s ", $4 }')
  local expected
  expected=$(awk -v step="$step" 'BEGIN { for (k = 1; k <= 37; ++k) printf "%d ", k * step }')
  if [[ $seconds != "$expected" ]]; then
    echo "$name (from $start, +$step s a reading):" >&2
    echo "  seconds:  $seconds" >&2
    echo "  expected: $expected" >&2
    problems=$((problems + 1))
  fi
}

check "across midnight" "2026-12-17 23:59:30" 10
check "across days" "2026-12-17 12:00:00" 20000
check "clocks go back (03:00 CEST is 02:00 CET)" "2026-10-25 01:59:57" 200
check "clocks go forward (02:00 CET is 03:00 CEST)" "2026-03-29 01:59:57" 1

if ((problems > 0)); then
  echo "elapsed_time_test: $problems of 4 runs wrong" >&2
  exit 1
fi
echo "elapsed_time_test: 4 runs, every report's seconds as they passed"
