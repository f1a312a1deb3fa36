#!/usr/bin/env bash
# Builds the web page into build-web/site: the core in WebAssembly with Debian's
# emscripten (preset "web"), and the page's files beside it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Debian's emscripten finds its Node.js modules only here.
export NODE_PATH=/usr/share/nodejs
cmake --preset web -S "$root" >/dev/null
cmake --build "$root/build-web" -j"$(nproc)"
