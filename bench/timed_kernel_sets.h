#pragma once
// The kernel sets the benchmarks time: every set this processor runs and, where
// GCC or Clang compile for x86-64, the portable set's AVX2 clone, which
// bench/CMakeLists.txt builds alone (a processor with AVX-512 runs another clone
// of it, one without AVX-512 this one).

#include <vector>

#include "series/engine/bulk_kernels.h"

#if REIHE_BENCH_PORTABLE_CLONE
namespace series::kernels {
// series/engine/portable_kernels.cpp for AVX2 alone.
const KernelSet& portableForTarget();
}  // namespace series::kernels
#endif

inline std::vector<const series::kernels::KernelSet*> timedKernelSets() {
  std::vector<const series::kernels::KernelSet*> sets = series::kernels::available();
#if REIHE_BENCH_PORTABLE_CLONE
  sets.push_back(&series::kernels::portableForTarget());
#endif
  return sets;
}
