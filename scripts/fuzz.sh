#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time on a
# copy of its seed corpus. FUZZ_SECONDS sets the time per target (default 30).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
for target in parse_fuzzer format_fuzzer; do
  work=$(mktemp -d)
  cp "$root"/fuzz/corpus/"${target%_fuzzer}"/* "$work"/
  echo "== $target: ${seconds}s"
  status=0
  "$root/build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$root/build-fuzz/" "$work" \
    >"$work.log" 2>&1 || status=$?
  grep -E 'Done|stat::number_of_executed_units|ERROR|SUMMARY|Test unit written' "$work.log" || true
  ((status == 0)) || tail -40 "$work.log"
  rm -rf "$work" "$work.log"
  ((status == 0)) || { echo "$target failed"; exit 1; }
done
echo "fuzzers: 2 passed, 0 failed"
