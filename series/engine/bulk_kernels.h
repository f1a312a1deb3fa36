#pragma once
// The engine's bulk arithmetic: many increments (series/engine/step_classes.h) at a time,
// each kernel exact under the conditions written next to it (checked by
// REIHE_CHECK). They come in sets: the portable kernels (portable_kernels.cpp)
// are the reference and run everywhere; where the processor has AVX-512 or AVX2
// and FMA, or on AArch64, vector kernels (avx512_kernels.cpp, avx2_kernels.cpp,
// neon_kernels.cpp) compute the same values faster, and so do those of
// WebAssembly's 128-bit vectors (wasm_simd_kernels.cpp) in the page's core built
// with them. Which sets the processor runs is found once, at first use
// (bulk_kernels.cpp).

#include <cstdint>
#include <vector>

namespace series::kernels {

// --- The increments of single steps (below the stretches) -------------------
//
// In ulps of s (binade 2^e) the step to n adds m ulps where R64 = 2^(52-e) r64,
// r64 the 1/n of the step rounded to 64 bits, lies within 1/2 - 1/4096 of m, and
// a halfway class's increment elsewhere (Step 3 of the argument in
// step_classes.cpp, divided by 4096; a tie at the edge goes to the halfway
// class). The kernels compute a quotient r within kQuotientError of the exact
// R = 2^(52-e) / n and call a step sure when |r - m| < kSure; a sure step adds
// exactly m = the nearest integer to r:
// - for e >= 1, R64 lies in the class of R (Steps 4 and 5 there), and
//   |R - m| < kSure + kQuotientError = kClassHalfWidth;
// - in [1, 2) (e = 0: no closed form there) R64 may lie in another class than R,
//   but only by the rounding of 1/n, at most 2^-64 R, kReciprocalRounding at the
//   largest ratio. Every set keeps its quotient within kSetQuotientError, that
//   much inside kQuotientError, so a step it calls sure has |R - m| below
//   kClassHalfWidth - kReciprocalRounding and |R64 - m| below kClassHalfWidth.

// The largest R the kernels take, and the error bound every kernel set keeps its
// quotient within there: 2^-52 R at R = 2^36, less the rounding of 1/n. Each set
// derives the error of its own arithmetic beside its code and asserts that it
// stays within kSetQuotientError (portable_kernels.cpp: 2^-17 + 2^-27;
// avx512_kernels.cpp: below 2^-17 + 2^-20; avx2_kernels.cpp and
// wasm_simd_kernels.cpp: 2^-17; neon_kernels.cpp: below 2^-17 + 2^-27).
// All sets call a step sure by the same kSure, so that they agree flag for flag
// but where R lies within kQuotientError of kSure from a whole number: there a
// set may call the step either way, and either call is right, since a step called
// sure lies within kClassHalfWidth of m (tests/engine/bulk_kernels_test.cpp
// compares the sets, the AVX-512 and NEON ones also with their reciprocal
// estimates at their worst error). A set's own, tighter error would call more steps sure (about one
// in 65 000 for the portable set at the largest ratio), never changing a result,
// since a sure step is exact either way.
// Multiplying by a power of two is exact.
inline constexpr double kLargestRatio = 0x1p36;
inline constexpr double kQuotientError = kLargestRatio * 0x1p-52;
// A class reaches to within 1/4096 of a half on either side of m.
inline constexpr double kClassHalfWidth = 0.5 - 1.0 / 4096;
inline constexpr double kSure = kClassHalfWidth - kQuotientError;
inline constexpr double kReciprocalRounding = kLargestRatio * 0x1p-64;  // 2^-28
inline constexpr double kSetQuotientError = kQuotientError - kReciprocalRounding;
static_assert(kSure > 0.4997 && kSure + kQuotientError == kClassHalfWidth &&
                  kSetQuotientError + kReciprocalRounding == kQuotientError,
              "every constant above is exact in a double");

inline constexpr int kBlock = 64;                                 // steps per block
inline constexpr std::uint64_t kUnsure = std::uint64_t{1} << 63;  // flag in a sum

// out[b], b < blocks: the sum of the increments of the kBlock steps to
// n = first + kBlock b + i, i < kBlock, with kUnsure set when one of them is not
// sure. Conditions: first >= 1 whole, first + kBlock blocks <= 2^53 (every n a
// double), ulpsPerUnit = 2^(52-e) and ulpsPerUnit / first <= kLargestRatio.
using BlockSums = void (*)(double first, double ulpsPerUnit, int blocks, std::uint64_t* out);

// The same one step at a time (where a block is unsure): out[i] the increment of
// the step to first + i, or kUnsure. Conditions as for BlockSums, with count
// steps in place of kBlock blocks.
using Increments = void (*)(double first, double ulpsPerUnit, int count, std::uint64_t* out);

// --- The ends of the classes (the stretches) --------------------------------
//
// Eight levels a group: for g < groups and j < 8, level m = top - 8 g - j with
// D = classDivisor(m). ends[8 g + j] = E(m) = floor(N / D) and halfEnds[8 g + j]
// = floor(N / (D - 2)): where the class of m ulps and the halfway class after it
// end. Bit j of halfwayLevels[g] is set when that halfway class is not empty:
// with the remainder N - E(m) D, exactly when remainder + 2 E(m) >= D - 1 (the
// next n, E(m) + 1, then lies below N / (D - 2)). Where no bit is set, sums[g] holds the ulps the
// group's eight classes add, the sum of m (E(m) - E(m + 1)) with E(top + 1) = before and E(m + 1)
// the previous group's last end.
//
// The quotients are computed in doubles and corrected by the exact remainder
// (the AVX-512 and AVX2 kernels take it from one FMA, exact for a whole number
// below 2^53; the WebAssembly kernel, without FMA, needs none where the rounded
// quotient is not whole, wasm_simd_kernels.cpp):
// with N <= 2^62 and levels >= 2 (D - 2 >= 6143) every quotient Q is at most
// 2^51; N and D are exact doubles, and N times a reciprocal of D within 2^-52
// (the AVX-512 and NEON kernels; where every quotient is below 2^40 the AVX-512
// set's coarse one, within 2^-41.9) or a division rounded once (the portable and
// AVX2 ones) is within 1/2 of Q. A whole number next to it is then the floor or
// one off, and the remainder says which. Conditions: N = 2^(64-e) with e >= 2,
// top - 8 groups >= 1 (the lowest level 2 or more), and before <= E(top) (the
// steps counted start at the latest just past the class of top). With halfwayCommon (the caller
// expects many halfway classes) the sums may be left out: the kernel then computes both quotients
// without a branch.
inline constexpr std::uint64_t kLargestNumerator = std::uint64_t{1} << 62;
using ClassEnds = void (*)(std::uint64_t numerator, std::uint64_t top, std::uint64_t before,
                           int groups, std::uint64_t* sums, std::uint64_t* ends,
                           std::uint64_t* halfEnds, std::uint8_t* halfwayLevels,
                           bool halfwayCommon);

struct KernelSet {
  const char* name;
  BlockSums blockSums;
  Increments increments;
  ClassEnds classEnds;
};

// The reference set, which runs everywhere.
const KernelSet& portable();
// Every set this processor runs, the engine's choice first and the portable set
// last: the AVX-512 set where the processor has AVX-512F/DQ, the AVX2 set where
// it has AVX2 and FMA, the NEON set on AArch64 (none with REIHE_PORTABLE_KERNELS),
// or the WebAssembly SIMD set in a core built with -msimd128, then the portable
// one.
const std::vector<const KernelSet*>& available();
// The kernels the engine uses: the first of available(), unless choose() said
// otherwise.
const KernelSet& chosen();
// Makes `set`, which must run on this processor, the engine's choice for the
// runs that start after it (the benchmarks time the engine with each set).
void choose(const KernelSet& set);

}  // namespace series::kernels
