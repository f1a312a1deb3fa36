#!/usr/bin/env bash
# Builds the core, reihe-cli and their tests for 64-bit Arm (static, Debian's cross
# g++, without Qt) into build-aarch64/ and runs them under qemu-aarch64-static,
# but for the long ones; no test may take more than 5 minutes there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake --preset aarch64 -S "$root" >/dev/null
cmake --build "$root/build-aarch64" -j"$(nproc)"
# Left out under the emulator, which runs about 15 times slower: the long trace and
# the fast run held to the plain loop over 10^8 steps and more (the same integer
# code on either machine; the golden runs and the step's recorded hashes prove its
# results here).
(cd "$root/build-aarch64" && ctest --output-on-failure -j"$(nproc)" -LE long --timeout 300 \
  -E 'FastRunRegion|FinishesLikeThePlainLoop|BoundFinishingOnAReportPoint')
