#!/usr/bin/env bash
# Whole-process times of two reihe-cli binaries side by side, taken in turns so
# that the machine's load falls on both alike: the median of RUNS runs each, in
# milliseconds, and their ratio.
#   scripts/compare-speed.sh NEW OLD [a ...]     (default a: 20 34 40 11347)
#   RUNS=9 scripts/compare-speed.sh ...
#   NEW_ARGS="--threads 1" scripts/compare-speed.sh ...   (options for NEW alone)
# Pass /bin/true-like programs as either binary to see the start-up floor.
#
# Step by step: OLD's `--step-by-step --quiet a`, NEW's with --threads T for each
# T of THREADS (default 1 2 4 8) and with its default (every core), and the x87
# loop LOOP up to the same a (build/bench/x87_loop; none: --x87 ''), in turns;
# for each of NEW's runs how many times faster it is than OLD and than the loop,
# and its speed-up over NEW on one thread.
#   scripts/compare-speed.sh --step-by-step [--x87 LOOP] NEW OLD [a ...]   (default a: 22)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
stepByStep=0 loop=$root/build/bench/x87_loop
while [[ ${1:-} == --* ]]; do
  case $1 in
    --step-by-step) stepByStep=1 ;;
    --x87) loop=$2 && shift ;;
    *) echo "compare-speed: unknown option $1" >&2 && exit 2 ;;
  esac
  shift
done
new=$1 old=$2
shift 2
runs=${RUNS:-5}
read -r -a options <<<"${NEW_ARGS:-}"

us() {  # the wall time of one run of "$@", in microseconds (no clock process)
  local start=${EPOCHREALTIME/[.,]/} end
  "$@" >/dev/null 2>&1 || true
  end=${EPOCHREALTIME/[.,]/}
  echo $((end - start))
}
median() { tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

if ((!stepByStep)); then
  bounds=("${@:-20}")
  [ $# -gt 0 ] || bounds=(20 34 40 11347)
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
  exit 0
fi

bounds=("${@:-22}")
read -r -a threads <<<"${THREADS:-1 2 4 8}"
names=(old) commands=("$old --step-by-step --quiet")
for t in "${threads[@]}"; do
  names+=("--threads $t") commands+=("$new --step-by-step --quiet --threads $t")
done
names+=(default) commands+=("$new --step-by-step --quiet")
[[ -z $loop ]] || names+=("x87 loop") commands+=("$loop")
for a in "${bounds[@]}"; do
  declare -A times=()
  for ((i = 0; i < runs; i++)); do
    for c in "${!commands[@]}"; do
      # shellcheck disable=SC2086  # each command is split into its words on purpose
      times[$c]+=" $(us ${commands[c]} "$a")"
    done
  done
  declare -A ms=()
  for c in "${!commands[@]}"; do ms[$c]=$(median <<<"${times[$c]}"); done
  oneThread=${ms[1]}
  loopUs=${ms[$((${#commands[@]} - 1))]}
  [[ -n $loop ]] || loopUs=0
  echo "a = $a, step by step: the median of $runs runs each, in turns"
  printf '%-13s %10s %9s %9s %9s\n' run ms "old/this" "x87/this" "speed-up"
  for c in "${!commands[@]}"; do
    awk -v name="${names[c]}" -v t="${ms[$c]}" -v old="${ms[0]}" -v loop="$loopUs" \
      -v one="$oneThread" -v mine=$((c >= 1 && c <= ${#threads[@]} + 1)) 'BEGIN {
        printf "%-13s %10.1f %9.2f", name, t / 1000, old / t
        if (mine) printf " %9s %9.2f", (loop > 0 ? sprintf("%.1f", loop / t) : "-"), one / t
        printf "\n"
      }'
  done
  unset times ms
done
