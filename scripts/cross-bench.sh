#!/usr/bin/env bash
# Builds the benchmark (bench/) for another processor and runs it under
# qemu-user-static: by default the kernels' benchmarks (bench/kernel_bench.cpp), one
# run with every kernel set of that processor side by side.
#   scripts/cross-bench.sh [MACHINE] [BENCHMARK-ARGUMENTS...]   MACHINE defaults to aarch64
# MACHINE is one of scripts/cross-test.sh's. No Google Benchmark is installed for
# the target: Debian's source package of the installed libbenchmark-dev is fetched
# (apt-get source) and built with the cross compiler into build-MACHINE-bench/deps.
# Under the emulator every instruction costs what its emulation costs: the ratios
# between the sets say which does less work, not how a processor would time them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
machine=${1:-aarch64}
(($#)) && shift
case $machine in
  aarch64) triple=aarch64-linux-gnu ;;
  armhf) triple=arm-linux-gnueabihf ;;
  i386) triple=i686-linux-gnu ;;
  s390x) triple=s390x-linux-gnu ;;
  riscv64) triple=riscv64-linux-gnu ;;
  *) echo "cross-bench: unknown machine $machine" >&2; exit 2 ;;
esac
build=$root/build-$machine-bench
deps=$build/deps
toolchain=$root/cmake/cross-linux-gnu.cmake

version=$(dpkg-query -W -f='${source:Version}' libbenchmark-dev 2>/dev/null) || {
  echo "cross-bench: libbenchmark-dev is not installed (scripts/install-deps.sh)" >&2
  exit 1
}
upstream=${version%-*}
if [[ ! -f $deps/prefix/lib/cmake/benchmark/benchmarkConfig.cmake ]]; then
  mkdir -p "$deps"
  if [[ ! -d $deps/benchmark-$upstream ]]; then
    (cd "$deps" && apt-get source "benchmark=$version" >"$deps/fetch.log" 2>&1) || {
      tail -n 20 "$deps/fetch.log" >&2
      exit 1
    }
  fi
  cmake -S "$deps/benchmark-$upstream" -B "$deps/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DREIHE_CROSS_TRIPLE=$triple -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps/prefix" \
    -DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF \
    -DBENCHMARK_INSTALL_DOCS=OFF -DBUILD_SHARED_LIBS=OFF -DGIT_VERSION="$upstream" \
    >"$deps/configure.log"
  cmake --build "$deps/build" -j"$(nproc)" >"$deps/build.log"
  cmake --install "$deps/build" >"$deps/install.log"
fi

cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DREIHE_CROSS_TRIPLE=$triple \
  -DCMAKE_BUILD_TYPE=Release -DREIHE_WITH_QT=OFF -DREIHE_BUILD_TESTS=OFF \
  -Dbenchmark_DIR="$deps/prefix/lib/cmake/benchmark" >/dev/null
cmake --build "$build" -j"$(nproc)" --target series_bench
(($#)) || set -- --benchmark_filter='^BM_(BlockSums|Increments|ClassEnds)/'
emulator=qemu-${machine/armhf/arm}-static
exec "$emulator" "$build/bench/series_bench" "$@"
