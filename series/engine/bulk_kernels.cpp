#include "series/engine/bulk_kernels.h"

#include <atomic>

#include "series/engine/kernel_sets.h"

// Which kernel sets the processor runs, and the engine's choice among them; the
// sets are in portable_kernels.cpp, avx512_kernels.cpp, avx2_kernels.cpp and
// neon_kernels.cpp.

namespace series::kernels {

namespace {

#if REIHE_AVX512_KERNELS
bool hasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}
#endif

#if REIHE_AVX2_KERNELS
bool hasAvx2() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}
#endif

}  // namespace

const std::vector<const KernelSet*>& available() {
  // In the order of preference; a new set goes in where it beats the ones after it.
  static const std::vector<const KernelSet*> sets = [] {
    std::vector<const KernelSet*> runHere;
#if REIHE_AVX512_KERNELS
    if (hasAvx512()) runHere.push_back(&avx512Kernels());
#endif
#if REIHE_AVX2_KERNELS
    if (hasAvx2()) runHere.push_back(&avx2Kernels());
#endif
#if REIHE_WASM_SIMD_KERNELS
    runHere.push_back(&wasmSimdKernels());  // the core is built for engines with them
#endif
#if REIHE_NEON_KERNELS
    runHere.push_back(&neonKernels());  // Advanced SIMD: on every AArch64 processor
#endif
    runHere.push_back(&portable());
    return runHere;
  }();
  return sets;
}

namespace {
std::atomic<const KernelSet*> choice{nullptr};  // none: the first of available()
}  // namespace

const KernelSet& chosen() {
  const KernelSet* set = choice.load(std::memory_order_relaxed);
  return set != nullptr ? *set : *available().front();
}

void choose(const KernelSet& set) { choice.store(&set, std::memory_order_relaxed); }

}  // namespace series::kernels
