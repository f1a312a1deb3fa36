#!/usr/bin/env bash
# Fails if a function of the program's own C++ is harder to follow than cognitive
# complexity 25 (clang-tidy's readability-function-cognitive-complexity), and
# names each one. Reads the compile commands of the release build (build/, written
# by cmake --preset release); files it does not compile (the page's reihe_web.cpp
# needs emscripten, the fuzzers clang's libFuzzer build) are named and skipped.
# Usage: check-complexity.sh [-jN] [FOLDER...]   (default: series cli terminal harmonic ui web bench fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
threshold=25
jobs=$(nproc)
if [[ ${1:-} == -j* ]]; then
  jobs=${1#-j}
  shift
fi
folders=("$@")
((${#folders[@]})) || folders=(series cli terminal harmonic ui web bench fuzz)
database=build/compile_commands.json
command -v clang-tidy >/dev/null || { echo "check-complexity: clang-tidy not found" >&2; exit 2; }
if [[ ! -f $database ]]; then
  echo "check-complexity: no $database (cmake --preset release writes it)" >&2
  exit 2
fi

# CMake writes one "file" line for each command.
mapfile -t compiled < <(sed -n 's|^ *"file": "\(.*\)",\{0,1\}$|\1|p' "$database" | sed "s|^$root/||" | sort -u)
mapfile -t sources < <(git ls-files "${folders[@]/%//*.cpp}" | sort)
mapfile -t checked < <(comm -12 <(printf '%s\n' "${sources[@]}") <(printf '%s\n' "${compiled[@]}"))
mapfile -t skipped < <(comm -23 <(printf '%s\n' "${sources[@]}") <(printf '%s\n' "${compiled[@]}"))
((${#skipped[@]} == 0)) || echo "complexity: not in $database, skipped: ${skipped[*]}"
((${#checked[@]})) || { echo "check-complexity: nothing to check in ${folders[*]}" >&2; exit 1; }

# Headers count where a checked file includes them; each is reported once.
header_filter="^$root/($(IFS='|'; echo "${folders[*]}"))/"
config="{CheckOptions: [
  {key: readability-function-cognitive-complexity.Threshold, value: $threshold},
  {key: readability-function-cognitive-complexity.DescribeBasicIncrements, value: false}]}"
# xargs gives 123 when a clang-tidy ended with 1 (its errors are read below), more
# when one could not run or crashed.
status=0
output=$(printf '%s\n' "${checked[@]}" |
  xargs -P"$jobs" -n4 clang-tidy -p build --quiet --checks='-*,readability-function-cognitive-complexity' \
    --config="$config" --header-filter="$header_filter" 2>/dev/null) || status=$?
if ((status != 0 && status != 123)); then
  echo "check-complexity: clang-tidy failed (xargs status $status)" >&2
  exit 1
fi

# A file clang cannot compile would pass unseen: that is a failure of its own.
output=${output//$root\//}
errors=$(grep -E '^[^ ]+:[0-9]+:[0-9]+: error:' <<<"$output" | sort -u || true)
if [[ -n $errors ]]; then
  echo "check-complexity: clang-tidy could not compile:" >&2
  echo "$errors" >&2
  exit 1
fi
# path:line:column: warning: function 'name' has cognitive complexity of N (threshold 25)
found=$(sed -nE "s#^([^:]+):([0-9]+):[0-9]+: warning: (function '([^']+)'|(lambda)) has cognitive complexity of ([0-9]+).*#\1:\2: \4\5 (\6)#p" <<<"$output" |
  sort -t: -k1,1 -k2,2n -u)
if [[ -n $found ]]; then
  echo "check-complexity: $(wc -l <<<"$found") functions above cognitive complexity $threshold:" >&2
  echo "$found" >&2
  exit 1
fi
echo "complexity: ${#checked[@]} files checked, no function above $threshold"
