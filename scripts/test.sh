#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build, then
# the core, command-line and window tests again under ASan + UBSan, then the web
# page in a browser, then the core and command-line tests built for aarch64 under
# qemu, then the fuzzers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)")

cmake --preset sanitize -S "$root" >/dev/null
cmake --build "$root/build-sanitize" -j"$(nproc)"
(cd "$root/build-sanitize" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$(nproc)" -LE long \
      -E '^(install_test|screenshot_test|idle_cpu_test)$')

"$root/scripts/test-web.sh"

"$root/scripts/cross-test.sh"

"$root/scripts/fuzz.sh"
