#!/usr/bin/env bash
# Runs a = 15 to "Fertig" in the real window under Xvfb and openbox, and saves the
# window with its frame as docs/window-a15.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
(cd "$root" && ctest --preset release -R '^screenshot_test$')
cp "$root/build/window-a15.png" "$root/docs/window-a15.png"
echo "saved docs/window-a15.png"
