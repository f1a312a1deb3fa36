#include "support/tested_kernel_sets.h"

#include "support/emulation_stream.h"

#if REIHE_EMULATED_AVX512
namespace series::kernels {
// series/engine/avx512_kernels.cpp over tests/support/emulated_avx512.h.
const KernelSet& emulatedAvx512Kernels();
}  // namespace series::kernels
#endif
#if REIHE_EMULATED_AVX2
namespace series::kernels {
// series/engine/avx2_kernels.cpp over tests/support/emulated_avx2.h.
const KernelSet& emulatedAvx2Kernels();
}  // namespace series::kernels
#endif
#if REIHE_EMULATED_WASM_SIMD
namespace series::kernels {
// series/engine/wasm_simd_kernels.cpp over tests/support/emulated_wasm_simd.h.
const KernelSet& emulatedWasmSimdKernels();
}  // namespace series::kernels
#endif
#if REIHE_EMULATED_NEON
namespace series::kernels {
// series/engine/neon_kernels.cpp over tests/support/emulated_neon.h.
const KernelSet& emulatedNeonKernels();
}  // namespace series::kernels
#endif

namespace testing_support {

std::vector<const series::kernels::KernelSet*> testedKernelSets() {
  namespace k = series::kernels;
  std::vector<const k::KernelSet*> sets{&k::portable()};
  for (const k::KernelSet* set : k::available()) {
    if (set != &k::portable()) sets.push_back(set);
  }
#if REIHE_EMULATED_AVX512
  sets.push_back(&k::emulatedAvx512Kernels());
#endif
#if REIHE_EMULATED_AVX2
  sets.push_back(&k::emulatedAvx2Kernels());
#endif
#if REIHE_EMULATED_WASM_SIMD
  sets.push_back(&k::emulatedWasmSimdKernels());
#endif
#if REIHE_EMULATED_NEON
  sets.push_back(&k::emulatedNeonKernels());
#endif
  return sets;
}

void seedEmulations(std::uint64_t seed) { emulation::estimateErrors().seed(seed); }

}  // namespace testing_support
