#!/usr/bin/env bash
# The real program with no run active must use no CPU: no busy loop, no timers.
# Args: the program.
set -euo pipefail
program=$1
QT_QPA_PLATFORM=offscreen "$program" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 2  # start-up
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep 3
after=$(ticks)
used=$((after - before))
hz=$(getconf CLK_TCK)
echo "CPU over 3 idle seconds: $used ticks (of $hz per second)"
kill -0 $pid  # still running
((used <= 2))
