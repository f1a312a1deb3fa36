#pragma once
// What the kernel sets of bulk_kernels.h share, and how bulk_kernels.cpp reaches
// them: the bits of a whole number of ulps, the kernels' conditions as the checks
// state them, what the vector class-ends kernels share, and the sets themselves
// (portable_kernels.cpp, avx512_kernels.cpp, avx2_kernels.cpp, neon_kernels.cpp,
// wasm_simd_kernels.cpp).

#include <cmath>
#include <cstdint>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step_classes.h"
#include "series/numbers/bits.h"
#include "series/numbers/checked.h"

// The AVX-512 and AVX2 kernels are built where GCC or Clang compile for x86-64,
// unless the build asks for the portable ones alone.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(REIHE_PORTABLE_KERNELS)
#define REIHE_AVX512_KERNELS 1
#define REIHE_AVX2_KERNELS 1
#endif
// The WebAssembly SIMD kernels where the page's core is built with 128-bit vectors.
#if defined(__wasm_simd128__) && !defined(REIHE_PORTABLE_KERNELS)
#define REIHE_WASM_SIMD_KERNELS 1
#endif
// The NEON kernels wherever the compiler targets AArch64, whose Advanced SIMD is
// always there, unless the build asks for the portable ones alone.
#if defined(__aarch64__) && defined(__GNUC__) && !defined(REIHE_PORTABLE_KERNELS)
#define REIHE_NEON_KERNELS 1
#endif

namespace series::kernels {

// A whole number of ulps below 2^52 plus 2^52 is a double whose fraction bits
// hold that number: its bits less kRoundBits.
inline constexpr double kRound = 0x1p52;
inline constexpr std::uint64_t kRoundBits = 0x4330000000000000;
static_assert(kLargestRatio < kRound);

// The conditions of BlockSums and Increments on `steps` steps from `first` (for
// REIHE_CHECK): every n a whole double from 1 to 2^53, ulpsPerUnit a power of two,
// the ratio at the first n at most kLargestRatio.
inline bool stepsInRange(double first, double ulpsPerUnit, std::int64_t steps) {
  const bool powerOfTwo = ulpsPerUnit > 0 && (bitsOf(ulpsPerUnit) & kFractionMask) == 0;
  return first >= 1 && first <= 0x1p53 && std::floor(first) == first && steps >= 0 &&
         static_cast<std::uint64_t>(first) + static_cast<std::uint64_t>(steps) <=
             (std::uint64_t{1} << 53) &&
         powerOfTwo && ulpsPerUnit <= kLargestRatio * first;
}

// The conditions of ClassEnds (for REIHE_CHECK).
inline bool classEndsInRange(std::uint64_t numerator, std::uint64_t top, std::uint64_t before,
                             int groups) {
  const bool powerOfTwo = numerator != 0 && (numerator & (numerator - 1)) == 0;
  return groups >= 0 && powerOfTwo && numerator <= kLargestNumerator &&
         top >= 8 * static_cast<std::uint64_t>(groups) + 1 &&
         before <= numerator / classDivisor(top);
}

// The vector kernels' class ends take every divisor, and so every remainder, as
// an exact double below this; levels so high hold no class worth a table.
inline constexpr std::uint64_t kLargestVectorDivisor = std::uint64_t{1} << 52;

// A vector set's ClassEnds from its own kernel for levels below that, in its
// forms for few and for many halfway classes, and the portable one above.
using VectorClassEnds = void (*)(std::uint64_t numerator, std::uint64_t top, std::uint64_t before,
                                 int groups, std::uint64_t* sums, std::uint64_t* ends,
                                 std::uint64_t* halfEnds, std::uint8_t* halfwayLevels);
template <VectorClassEnds kFewHalfway, VectorClassEnds kHalfwayCommon>
void vectorClassEnds(std::uint64_t numerator, std::uint64_t top, std::uint64_t before, int groups,
                     std::uint64_t* sums, std::uint64_t* ends, std::uint64_t* halfEnds,
                     std::uint8_t* halfwayLevels, bool halfwayCommon) {
  REIHE_CHECK(classEndsInRange(numerator, top, before, groups));
  if (classDivisor(top) >= kLargestVectorDivisor) {
    portable().classEnds(numerator, top, before, groups, sums, ends, halfEnds, halfwayLevels,
                         halfwayCommon);
    return;
  }
  (halfwayCommon ? kHalfwayCommon : kFewHalfway)(numerator, top, before, groups, sums, ends,
                                                 halfEnds, halfwayLevels);
}

// The sum of the ulps a group of eight classes adds (ClassEnds' sums) from its
// ends, `top` its top level and `before` the end before it: the sum of
// m (E(m) - E(m + 1)) over the group, telescoped, is its eight ends, plus
// (top - 8) times its last, less top times the end before it. 0 for a group
// with a halfway class.
inline std::uint64_t groupSum(const std::uint64_t* ends, std::uint8_t halfwayLevels,
                              std::uint64_t top, std::uint64_t before) {
  if (halfwayLevels != 0) return 0;
  std::uint64_t sum = 0;
  for (int j = 0; j < 8; ++j) sum += ends[j];
  return sum + (top - 8) * ends[7] - top * before;
}

#if REIHE_AVX512_KERNELS
// The AVX-512 kernels; they need AVX-512F and DQ, which bulk_kernels.cpp asks the
// processor for before it hands them out.
const KernelSet& avx512Kernels();
#endif
#if REIHE_AVX2_KERNELS
// The AVX2 kernels; they need AVX2 and FMA.
const KernelSet& avx2Kernels();
#endif
#if REIHE_WASM_SIMD_KERNELS
const KernelSet& wasmSimdKernels();  // wasm_simd_kernels.cpp
#endif

#if REIHE_NEON_KERNELS
// The NEON kernels.
const KernelSet& neonKernels();
#endif

}  // namespace series::kernels
