#!/usr/bin/env bash
# Builds the core, reihe-cli and their tests for other processors (static, Debian's
# cross g++, without Qt) into build-<machine>/ and runs them under qemu-user-static:
#   aarch64  64-bit Arm
#   armhf    32-bit Arm: no 128-bit integers, the fallbacks of series/numbers/wide_int.h
#   i386     32-bit x86 as Debian builds it: x87 doubles (FLT_EVAL_METHOD 2)
#   s390x    big-endian
#   riscv64  64-bit RISC-V
# Each machine's preset chooses its tests by label (CMakePresets.json,
# docs/testing.md), and its build registers and builds only those: the kernels and
# reihe-cli's outputs against the native build/cli/reihe-cli
# (tests/cli/native_compare_test.sh: the golden test's runs and more) everywhere,
# the step where there is no __int128 or the bytes run the other way, the locale's
# test on big-endian s390x; aarch64 runs the rest of the core, the command line and
# the golden test too. No machine runs the tests labelled slow
# (seconds natively, about 100 times that under the emulator), nor aarch64 the
# comparisons with the plain loop (plain_loop): those run natively only.
set -euo pipefail
cd "$(dirname "$0")/.."
machines=(aarch64 armhf i386 s390x riscv64)

if [[ ! -x build/cli/reihe-cli ]]; then
  echo "cross-test: no native build/cli/reihe-cli to compare with (scripts/build.sh builds it)" >&2
  exit 2
fi
for machine in "${machines[@]}"; do
  cmake --preset "$machine" >/dev/null
done
times=()
for machine in "${machines[@]}"; do
  from=$SECONDS
  cmake --build --preset "$machine" -j"$(nproc)"
  times+=("$machine build $((SECONDS - from)) s")
done
# Every machine runs to the end, so that one failure does not hide another's.
failed=()
for machine in "${machines[@]}"; do
  echo "=== $machine"
  from=$SECONDS
  ctest --preset "$machine" -j"$(nproc)" || failed+=("$machine")
  times+=("$machine tests $((SECONDS - from)) s")
done
echo "cross-test: $(IFS=,; echo "${times[*]}" | sed 's/,/, /g')"
if ((${#failed[@]})); then
  echo "cross-test: tests failed on ${failed[*]}" >&2
  exit 1
fi
