#!/usr/bin/env bash
# Fails if a file of the core includes from a layer above its own: numbers/ uses
# nothing of engine/ or run/, engine/ nothing of run/ (series/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
check() {  # LAYER ABOVE...
  local layer=$1
  shift
  for above in "$@"; do
    if grep -n "#include \"series/$above/" series/"$layer"/*; then
      echo "check-layers: series/$layer/ includes from series/$above/ (above it)" >&2
      status=1
    fi
  done
}
check numbers engine run
check engine run
((status == 0)) && echo "layers: numbers -> engine -> run, no arrow upwards"
exit "$status"
