#pragma once
// The intrinsics of series/engine/avx2_kernels.cpp in portable C, so that the
// kernel tests run that set on any processor (tests/CMakeLists.txt builds it a
// second time with this header in place of <immintrin.h>). SIMDe provides them;
// only its FMA is written here, since SIMDe 0.7.4 rounds the product first where
// the processor has no FMA.
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/avx2.h>
#include <simde/x86/fma.h>

#include <cmath>
#include <cstring>

namespace emulated_avx2 {

// VFNMADD...PD: -(a b) + c, rounded once.
inline simde__m256d fnmadd_pd(simde__m256d a, simde__m256d b, simde__m256d c) {
  double x[4], y[4], z[4];
  static_assert(sizeof(a) == sizeof(x));
  std::memcpy(x, &a, sizeof(x));
  std::memcpy(y, &b, sizeof(y));
  std::memcpy(z, &c, sizeof(z));
  for (int i = 0; i < 4; ++i) x[i] = std::fma(-x[i], y[i], z[i]);
  std::memcpy(&a, x, sizeof(x));
  return a;
}

}  // namespace emulated_avx2

#undef _mm256_fnmadd_pd
#define _mm256_fnmadd_pd emulated_avx2::fnmadd_pd
