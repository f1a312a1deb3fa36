#!/usr/bin/env bash
# Runs a command on the X server of $DISPLAY with openbox managing its windows, as
# under a desktop: frames, frame extents, placement by the window manager.
# Args: the command and its arguments.
set -euo pipefail
openbox --sm-disable --config-file /etc/xdg/openbox/rc.xml >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'  # openbox is up
"$@"
