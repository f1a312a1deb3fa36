#!/usr/bin/env bash
# Whole-process times of two reihe-cli binaries side by side, taken in turns so
# that the machine's load falls on both alike: the median of RUNS runs each, in
# milliseconds, and their ratio.
#   scripts/compare-speed.sh NEW OLD [a ...]     (default a: 20 34 40 11347)
#   RUNS=9 scripts/compare-speed.sh ...
#   NEW_ARGS="--threads 1" scripts/compare-speed.sh ...   (options for NEW alone)
# Pass /bin/true-like programs as either binary to see the start-up floor.
set -euo pipefail
new=$1 old=$2
shift 2
bounds=("${@:-20}")
[ $# -gt 0 ] || bounds=(20 34 40 11347)
runs=${RUNS:-5}
read -r -a options <<<"${NEW_ARGS:-}"

us() {  # the wall time of one run of "$@", in microseconds (no clock process)
  local start=${EPOCHREALTIME/[.,]/} end
  "$@" >/dev/null 2>&1 || true
  end=${EPOCHREALTIME/[.,]/}
  echo $((end - start))
}
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

printf '%-8s %10s %10s %7s\n' a "new ms" "old ms" ratio
for a in "${bounds[@]}"; do
  newTimes=() oldTimes=()
  for ((i = 0; i < runs; i++)); do
    newTimes+=("$(us "$new" "${options[@]}" --quiet "$a")")
    oldTimes+=("$(us "$old" --quiet "$a")")
  done
  n=$(printf '%s\n' "${newTimes[@]}" | median)
  o=$(printf '%s\n' "${oldTimes[@]}" | median)
  awk -v a="$a" -v n="$n" -v o="$o" \
    'BEGIN {printf "%-8s %10.1f %10.1f %7.3f\n", a, n / 1000, o / 1000, n / o}'
done
