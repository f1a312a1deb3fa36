#!/usr/bin/env bash
# Configures and builds the project (Release, preset "release") into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)"
