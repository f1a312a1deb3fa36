#!/usr/bin/env bash
# Builds the web page into build-web/site: the core in WebAssembly with Debian's
# emscripten (preset "web", which also gives emscripten its NODE_PATH), and the
# page's files beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web >/dev/null
cmake --build --preset web -j"$(nproc)"
