#include "series/engine/bulk_kernels.h"

#include "series/engine/kernel_sets.h"

// Which kernel sets the processor runs, and the engine's choice among them; the
// sets are in portable_kernels.cpp, avx512_kernels.cpp and neon_kernels.cpp.

namespace series::kernels {

#if REIHE_AVX512_KERNELS
namespace {

bool hasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}

}  // namespace
#endif

const std::vector<const KernelSet*>& available() {
  // In the order of preference; a new set goes in where it beats the ones after it.
  static const std::vector<const KernelSet*> sets = [] {
    std::vector<const KernelSet*> runHere;
#if REIHE_AVX512_KERNELS
    if (hasAvx512()) runHere.push_back(&avx512Kernels());
#endif
#if REIHE_NEON_KERNELS
    runHere.push_back(&neonKernels());  // Advanced SIMD: on every AArch64 processor
#endif
    runHere.push_back(&portable());
    return runHere;
  }();
  return sets;
}

const KernelSet& chosen() {
  static const KernelSet& set = *available().front();
  return set;
}

}  // namespace series::kernels
