#!/usr/bin/env bash
# Installs what is missing, checks the C++ layout and the core's layers
# (scripts/check-layers.sh), builds, checks that no function
# is too complex to follow (scripts/check-complexity.sh), and runs every test: the
# release build, then the core, command-line and window tests again under
# ASan + UBSan, then the web page in a browser, then the core and command-line
# tests built for five other processors under qemu, then the fuzzers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
"$root/scripts/check-layers.sh"
"$root/scripts/build.sh"
"$root/scripts/check-complexity.sh"
cd "$root"
ctest --preset release -j"$(nproc)"

# All but the tests labelled long or release_only.
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"

"$root/scripts/test-web.sh"

"$root/scripts/cross-test.sh"

"$root/scripts/fuzz.sh"
