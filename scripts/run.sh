#!/usr/bin/env bash
# Installs what is missing, builds the window's program alone, and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" Reihe
exec "$root/build/ui/Reihe"
