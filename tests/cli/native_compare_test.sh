#!/usr/bin/env bash
# reihe-cli of a cross build, run under its emulator, against the native one: the
# same outputs, byte for byte but for the elapsed seconds, the same exit status
# and the same stderr. The runs: the quiet ones for a = -3 ... 34, 40 (to the
# stall), 11347, 11357 and 11358 (the estimate's overflow), the full streams of 15
# and 20, a stopped JSON run, and every run of the golden test (golden/cases.txt),
# so that each is taken once under the emulator and held to this machine's output
# (which golden_test holds to the recording here).
# With --few first, only the runs that tell the machines apart at a tenth of the
# cost (for the slowest emulators): the quiet ones for a = -3, 1, 15, 23, 30, 34
# (every binade of a finishing run, halfway classes, the double rounding), 40 (the
# stall), 11347 and 11358 (the overflow), the full stream of 15 and the stopped
# JSON run.
# Usage: native_compare_test.sh [--few] NATIVE-CLI CROSS-CLI EMULATOR [ARG...]
set -euo pipefail

few=0
if [[ ${1:-} == --few ]]; then
  few=1
  shift
fi
if (($# < 3)); then
  echo "usage: $0 [--few] NATIVE-CLI CROSS-CLI EMULATOR [ARG...]" >&2
  exit 2
fi
native=$1
cross=$2
shift 2
emulator=("$@")
export LC_ALL=C

runs=()
if ((few)); then
  runs+=("--quiet -- -3")
  for a in 1 15 23 30 34 40 11347 11358; do runs+=("--quiet $a"); done
  runs+=("15" "--format=json --stop-at 100000000 42")
else
  for a in -3 -2 -1; do runs+=("--quiet -- $a"); done
  for a in $(seq 0 34) 40 11347 11357 11358; do runs+=("--quiet $a"); done
  runs+=("15" "20" "--format=json --stop-at 100000000 42")
fi
declare -A listed=()
for run in "${runs[@]}"; do listed[$run]=1; done
golden=$(cd "$(dirname "${BASH_SOURCE[0]}")/golden" && pwd)
while ((!few)) && IFS=$'\t' read -r name args; do
  [[ -z $name || $name == '#'* || -n ${listed[$args]:-} ]] && continue
  runs+=("$args")
done <"$golden/cases.txt"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run's output with the seconds masked, its exit status and its stderr, as
# $work/NAME.
masked() {
  local name=$1 rc=0
  shift
  "$@" >"$work/$name.stdout" 2>"$work/$name.stderr" </dev/null || rc=$?
  {
    awk -F'\t' -v OFS='\t' 'NF == 4 { $4 = "*" } 1' "$work/$name.stdout" |
      sed 's/"seconds":[0-9]*/"seconds":*/'
    echo "exit $rc"
    sed 's/^/stderr: /' "$work/$name.stderr"
  } >"$work/$name"
}

# Two at a time: the emulator is slow, the machine has two cores.
compare() {
  local i=$1 args=()
  read -r -a args <<<"${runs[i]}"
  masked "$i.native" "$native" "${args[@]}"
  masked "$i.cross" "${emulator[@]}" "$cross" "${args[@]}"
}
running=0
for i in "${!runs[@]}"; do
  if ((running >= 2)); then
    wait -n
    running=$((running - 1))
  fi
  compare "$i" &
  running=$((running + 1))
done
wait

differ=0
for i in "${!runs[@]}"; do
  if ! diff -u --label "native: reihe-cli ${runs[i]}" --label "cross" \
      "$work/$i.native" "$work/$i.cross"; then
    differ=$((differ + 1))
  fi
done
echo "native_compare_test: $((${#runs[@]} - differ)) of ${#runs[@]} outputs as on this machine"
((differ == 0))
