#!/usr/bin/env bash
# Builds the web page into build-web/site: the core and the true harmonic numbers
# (MPFR, built for it from Debian's sources) in WebAssembly with Debian's
# emscripten (preset "web", which also gives emscripten its NODE_PATH), and the
# page's files beside it: every target, or only the TARGETs named (page: the site).
#   scripts/build-web.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
# MPFR for WebAssembly first (once): the page's "Was die Zahlen bedeuten".
bash scripts/build-web-mpfr.sh "$PWD/build-web"
cmake --preset web >/dev/null
targets=()
(($# == 0)) || targets=(--target "$@")
cmake --build --preset web -j"$(nproc)" "${targets[@]}"
