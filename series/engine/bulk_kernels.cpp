#include "series/engine/bulk_kernels.h"

#include "series/engine/kernel_sets.h"

// The run-time choice of the kernel set; the sets are in portable_kernels.cpp and
// avx512_kernels.cpp.

namespace series::kernels {

#if REIHE_AVX512_KERNELS
namespace {

bool hasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}

}  // namespace
#endif

const KernelSet* vector() {
#if REIHE_AVX512_KERNELS
  static const bool available = hasAvx512();
  return available ? &avx512Kernels() : nullptr;
#else
  return nullptr;
#endif
}

const KernelSet& chosen() {
  static const KernelSet& set = vector() != nullptr ? *vector() : portable();
  return set;
}

}  // namespace series::kernels
