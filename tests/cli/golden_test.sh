#!/usr/bin/env bash
# reihe-cli's output for the runs of golden/cases.txt against the recorded golden/<name>.out,
# with the deliberate changes of golden/changes.tsv applied to the recording.
# Usage: golden_test.sh CLI [RUNNER...]   (RUNNER, e.g. an emulator, is put before CLI)
#
# The elapsed seconds (fourth field of a report line) depend on the clock and are
# masked as "*" on both sides; everything else must match byte for byte.
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 CLI [RUNNER...]" >&2
  exit 2
fi
cli=$1
shift
runner=("$@")
golden=$(cd "$(dirname "${BASH_SOURCE[0]}")/golden" && pwd)
per_case_timeout=120  # a run that hangs is reported as its case, before CTest's limit
export LC_ALL=C

if [[ ! -f $cli ]]; then
  echo "golden_test: no program at $cli" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

problems=0
problem() {
  echo "golden_test: $*"
  problems=$((problems + 1))
}

names=()
arglines=()
declare -A known=()
while IFS= read -r line || [[ -n $line ]]; do
  [[ -z $line || $line == '#'* ]] && continue
  if [[ $line != *$'\t'* ]]; then
    problem "cases.txt: no TAB in line: $line"
    continue
  fi
  name=${line%%$'\t'*}
  if [[ ! $name =~ ^[A-Za-z0-9._-]+$ ]]; then
    problem "cases.txt: bad case name '$name'"
    continue
  fi
  if [[ -n ${known[$name]:-} ]]; then
    problem "cases.txt: case $name appears twice"
    continue
  fi
  known[$name]=1
  names+=("$name")
  arglines+=("${line#*$'\t'}")
done <"$golden/cases.txt"

# The changes, checked against the recording: each must still name an existing line
# and still change it. Entries per case go to $work/<name>.changes as "number<TAB>line".
declare -A changed=()
applied=0
while IFS= read -r line || [[ -n $line ]]; do
  [[ -z $line || $line == '#'* ]] && continue
  rest=${line#*$'\t'}
  if [[ $line != *$'\t'*$'\t'* ]]; then
    problem "changes.tsv: not name<TAB>line-number<TAB>new line: $line"
    continue
  fi
  name=${line%%$'\t'*}
  number=${rest%%$'\t'*}
  new=${rest#*$'\t'}
  if [[ -z ${known[$name]:-} || ! -f $golden/$name.out ]]; then
    problem "changes.tsv: no case $name"
    continue
  fi
  if [[ ! $number =~ ^[1-9][0-9]*\+?$ ]]; then
    problem "changes.tsv: $name: bad line number '$number'"
    continue
  fi
  if [[ $number != *+ && -n ${changed[$name:$number]:-} ]]; then
    problem "changes.tsv: $name line $number is changed twice"
    continue
  fi
  changed[$name:$number]=1
  mapfile -t recorded <"$golden/$name.out"
  if ((${number%+} > ${#recorded[@]})); then
    problem "changes.tsv: stale: $name.out has no line $number (${#recorded[@]} lines)"
    continue
  fi
  if [[ $number != *+ && ${recorded[number - 1]} == "$new" ]]; then
    problem "changes.tsv: stale: $name line $number already reads so in $name.out"
    continue
  fi
  printf '%s\t%s\n' "$number" "$new" >>"$work/$name.changes"
  applied=$((applied + 1))
done <"$golden/changes.tsv"

# One case: the run's masked output in $work/<name>.actual, the recording with its
# changes in $work/<name>.expected.
run_case() {
  local name=$1 argline=$2 rc=0
  local -a args=()
  IFS=' ' read -r -a args <<<"$argline"
  timeout -k 5 "$per_case_timeout" "${runner[@]}" "$cli" "${args[@]}" \
    >"$work/$name.stdout" 2>"$work/$name.stderr" </dev/null || rc=$?
  {
    awk -F'\t' -v OFS='\t' 'NF == 4 { $4 = "*" } 1' "$work/$name.stdout"
    echo "exit $rc"
    sed 's/^/stderr: /' "$work/$name.stderr"
  } >"$work/$name.actual"
  if [[ -f $golden/$name.out ]]; then
    local -a lines=()
    mapfile -t lines <"$golden/$name.out"
    if [[ -f $work/$name.changes ]]; then
      # Lines replaced first, then those added after a line ("N+"), in order.
      local entry number
      while IFS= read -r entry; do
        number=${entry%%$'\t'*}
        [[ $number == *+ ]] || lines[number - 1]=${entry#*$'\t'}
      done <"$work/$name.changes"
      while IFS= read -r entry; do
        number=${entry%%$'\t'*}
        [[ $number != *+ ]] || lines[${number%+} - 1]+=$'\n'${entry#*$'\t'}
      done <"$work/$name.changes"
    fi
    printf '%s\n' "${lines[@]}" >"$work/$name.expected"
  fi
}

# Two at a time: the machine has two cores.
running=0
for i in "${!names[@]}"; do
  if ((running >= 2)); then
    wait -n || true
    running=$((running - 1))
  fi
  run_case "${names[i]}" "${arglines[i]}" &
  running=$((running + 1))
done
wait

failed=0
for i in "${!names[@]}"; do
  name=${names[i]}
  if [[ ! -f $golden/$name.out ]]; then
    echo "FAIL $name: no recording $name.out; the run printed:"
    cat "$work/$name.actual"
    failed=$((failed + 1))
  elif ! diff -u --label "expected $name.out" --label "actual $name" \
      "$work/$name.expected" "$work/$name.actual" >"$work/$name.diff"; then
    echo "FAIL $name (${arglines[i]})"
    cat "$work/$name.diff"
    failed=$((failed + 1))
  fi
done

summary="golden_test: $((${#names[@]} - failed)) of ${#names[@]} cases match"
summary+=", $applied deliberate change(s) applied"
((problems == 0)) || summary+=", $problems problem(s) in cases.txt/changes.tsv"
echo "$summary"
((failed == 0 && problems == 0))
