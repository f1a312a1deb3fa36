#!/usr/bin/env bash
# Configures and builds the project (Release, preset "release") into build/: every
# target, or only the TARGETs named.
#   scripts/build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
targets=()
(($# == 0)) || targets=(--target "$@")
cmake --build --preset release -j"$(nproc)" "${targets[@]}"
