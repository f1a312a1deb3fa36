#!/usr/bin/env bash
# Installs what is missing, checks the C++ layout, builds, checks that no function
# is too complex to follow (scripts/check-complexity.sh), and runs every test: the
# release build (with the core's layers, scripts/check-layers.sh), then the core,
# command-line and window tests again under ASan + UBSan, then the web page in a
# browser, then the core and command-line tests built for five other processors
# under qemu, then the fuzzers. Each stage's time is shown at the end.
# Every C++ build compiles through ccache where it is installed (cmake/ccache.cmake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# The stages' times, also when one fails.
times=()
stage() {  # NAME COMMAND...
  local name=$1 from=$SECONDS
  shift
  times+=("$(printf '%5s    %s' ... "$name")")
  "$@"
  times[-1]=$(printf '%5d s  %s' $((SECONDS - from)) "$name")
}
show_times() {
  local status=$?
  if ((status == 0)); then
    echo "test.sh: every stage passed, in $SECONDS s:"
  else
    echo "test.sh: failed (status $status) after $SECONDS s, in the last stage:"
  fi
  printf '%s\n' "${times[@]}"
}
trap show_times EXIT
stage install scripts/install-deps.sh
stage format scripts/check-format.sh
stage "release build" scripts/build.sh
stage complexity scripts/check-complexity.sh
stage "release tests" ctest --preset release -j"$(nproc)"

# All but the tests labelled long, release_only or plain_loop.
sanitizer_build() {
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize -j"$(nproc)"
}
stage "sanitizer build" sanitizer_build
stage "sanitizer tests" ctest --preset sanitize -j"$(nproc)"

stage "web page" scripts/test-web.sh

stage "other machines" scripts/cross-test.sh

stage fuzzers scripts/fuzz.sh
