#!/usr/bin/env bash
# Builds the core, reihe-cli and their tests for 64-bit Arm (static, Debian's cross
# g++, without Qt) into build-aarch64/ and runs them under qemu-aarch64-static,
# but for the long ones; no test may take more than 5 minutes there.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j"$(nproc)"
# The test preset leaves out under the emulator, which runs about 15 times slower,
# the long trace and the fast run held to the plain loop over 10^8 steps and more
# (the same integer code on either machine; the golden runs and the step's
# recorded hashes prove its results here).
ctest --preset aarch64 -j"$(nproc)"
