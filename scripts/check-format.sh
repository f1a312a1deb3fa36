#!/usr/bin/env bash
# Fails if a tracked C++ source or header is not laid out as .clang-format says,
# and names the lines.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only files still there: one deleted but not yet removed from git is no failure.
mapfile -t files < <(git ls-files '*.cpp' '*.h' | while read -r f; do [[ -f $f ]] && echo "$f"; done)
((${#files[@]})) || { echo "check-format: no tracked C++ files (not a git checkout?)" >&2; exit 1; }
clang-format --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} files checked"
