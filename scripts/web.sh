#!/usr/bin/env bash
# Installs what is missing, builds the web page alone (the target page), and
# serves it on http://127.0.0.1:8080 (PORT=... for another port) until stopped
# with Ctrl+C.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build-web.sh" page
exec node "$root/web/serve.mjs" "$root/build-web/site" "${PORT:-8080}"
