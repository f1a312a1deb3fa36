// The AVX-512 kernels: the values of the portable ones (portable_kernels.cpp),
// eight lanes at a time, with reciprocals from the processor's 14-bit estimate in
// place of divisions.
//
// The kernel tests also build this file with every intrinsic emulated in portable
// C: REIHE_EMULATED_INTRINSICS then names the header that provides them
// (tests/support/emulated_avx512.h), and the set is emulatedAvx512Kernels().
#include "series/engine/kernel_sets.h"

#if defined(REIHE_EMULATED_INTRINSICS)
#include REIHE_EMULATED_INTRINSICS
#define REIHE_AVX512
#define REIHE_AVX512_SET emulatedAvx512Kernels
#define REIHE_AVX512_NAME "AVX-512 emulated"
#elif REIHE_AVX512_KERNELS
#if !defined(__clang__)
// GCC 12's own AVX-512 helpers leave a vector half undefined on purpose.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#define REIHE_AVX512 __attribute__((target("avx512f,avx512dq")))
#define REIHE_AVX512_SET avx512Kernels
#define REIHE_AVX512_NAME "AVX-512"
#endif

#if defined(REIHE_AVX512_SET)

#include <cstdint>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step_classes.h"
#include "series/numbers/checked.h"

namespace series::kernels {
namespace {

// --- The error of the reciprocals -----------------------------------------------
//
// reciprocal8: y0 = the 14-bit estimate of 1/x (|1 - x y0| < 2^-14), then twice
// e = 1 - x y and y + y e, each an FMA rounded once (relative 2^-53):
// - after the first step, 1 - x y = e0^2 (below 2^-28) less the rounding of e0
//   (2^-53 of 2^-14: 2^-67) and of y (2^-53): within 2^-28 + 2^-53 + 2^-67;
// - after the second, the square of that (below 2^-56 + 2^-80), the rounding of
//   e (2^-53 of 2^-28: 2^-81) and of y (2^-53).
constexpr double kFineError = 0x1p-53 + 0x1p-56 + 0x1p-79;
static_assert(0x1p-53 + (0x1p-56 + 0x1p-80) + 0x1p-81 <= kFineError && kFineError < 0x1p-52);
// coarseReciprocal8: y0 (1 + e + e^2) with e = 1 - x y0, in two FMAs: exactly
// 1 - x y = e^3 (below 2^-42) with e exact, plus the roundings of e and of
// e^2 + e (2^-53 of about 2^-14 each: 2^-67) and of the result (2^-53).
constexpr double kCoarseError = 0x1.01p-42;  // 2^-42 (1 + 2^-8)
static_assert(0x1p-42 + 0x1p-53 + 2 * 0x1p-67 <= kCoarseError);
// The ratio r is the reciprocal of the scaled n (scaledSteps8, exact), within
// kFineError R: at the largest ratio below 2^-17 + 2^-20 + 2^-43, inside the bound
// all sets keep. The coarse reciprocal serves ratios up to 2^25, where it is
// within 2^-17 (1 + 2^-8).
constexpr double kAvx512QuotientError = kLargestRatio * kFineError;
static_assert(kAvx512QuotientError <= kSetQuotientError);
constexpr double kLargestCoarseRatio = 0x1p25;
static_assert(kLargestCoarseRatio * kCoarseError <= kSetQuotientError);
// The class ends' quotient N / d (floorDivide8): N times the reciprocal of d, a
// power of two times it (exact), is within 1/2 of Q = N / d for every Q up to
// 2^51 (the levels from 2 on), with the coarse reciprocal up to 2^40.
constexpr double kLargestEnd = 0x1p51;
static_assert(kLargestEnd * kFineError <= 0.5);
static_assert(kLargestNumerator / (classDivisor(2) - 2) <= (std::uint64_t{1} << 51),
              "class ends from level 2 on at most 2^51");
constexpr std::uint64_t kLargestCoarseQuotient = std::uint64_t{1} << 40;
static_assert(kLargestCoarseQuotient * kCoarseError <= 0.5);

// Here adding 2^52 rounds r to a whole number (nearest, ties to even): each
// vector instruction rounds to a double, whatever FLT_EVAL_METHOD says of scalar
// code.

// The lanes' sum modulo 2^64, added as unsigned numbers (GCC's
// _mm512_reduce_add_epi64 adds them as signed ones, whose overflow is undefined).
REIHE_AVX512 inline std::uint64_t sumOfLanes(__m512i v) {
  const __m256i four = _mm256_add_epi64(_mm512_castsi512_si256(v), _mm512_extracti64x4_epi64(v, 1));
  const __m128i two =
      _mm_add_epi64(_mm256_castsi256_si128(four), _mm256_extracti128_si256(four, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(two)) +
         static_cast<std::uint64_t>(_mm_extract_epi64(two, 1));
}

// 1/x: the 14-bit estimate and two Newton steps, each an FMA; within kFineError
// of 1/x for normal x.
REIHE_AVX512 inline __m512d reciprocal8(__m512d x) {
  const __m512d one = _mm512_set1_pd(1.0);
  __m512d y = _mm512_rcp14_pd(x);
  __m512d e = _mm512_fnmadd_pd(x, y, one);
  y = _mm512_fmadd_pd(y, e, y);
  e = _mm512_fnmadd_pd(x, y, one);
  return _mm512_fmadd_pd(y, e, y);
}

// 1/x from the 14-bit estimate by one third-order step, y (1 + e + e^2) with
// e = 1 - x y: within kCoarseError of 1/x.
REIHE_AVX512 inline __m512d coarseReciprocal8(__m512d x) {
  const __m512d y = _mm512_rcp14_pd(x);
  const __m512d e = _mm512_fnmadd_pd(x, y, _mm512_set1_pd(1.0));
  return _mm512_fmadd_pd(y, _mm512_fmadd_pd(e, e, e), y);
}

// Lane g: the sum of the eight lanes of v[g].
REIHE_AVX512 inline __m512i sumsOfLanes8(const __m512i v[8]) {
  // Pairs of lanes, then quadruples, then all eight, two vectors at a time.
  __m512i pairs[4], quads[2];
  for (int k = 0; k < 4; ++k) {
    pairs[k] = _mm512_add_epi64(_mm512_unpacklo_epi64(v[2 * k], v[2 * k + 1]),
                                _mm512_unpackhi_epi64(v[2 * k], v[2 * k + 1]));
  }
  const __m512i evenPairs = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
  const __m512i oddPairs = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
  for (int k = 0; k < 2; ++k) {
    quads[k] =
        _mm512_add_epi64(_mm512_permutex2var_epi64(pairs[2 * k], evenPairs, pairs[2 * k + 1]),
                         _mm512_permutex2var_epi64(pairs[2 * k], oddPairs, pairs[2 * k + 1]));
  }
  const __m512i lowQuads = _mm512_set_epi64(11, 10, 9, 8, 3, 2, 1, 0);
  const __m512i highQuads = _mm512_set_epi64(15, 14, 13, 12, 7, 6, 5, 4);
  return _mm512_add_epi64(_mm512_permutex2var_epi64(quads[0], lowQuads, quads[1]),
                          _mm512_permutex2var_epi64(quads[0], highQuads, quads[1]));
}

// VRANGEPD's selector for the larger magnitude (0b11) with the sign cleared (0b10 << 2).
constexpr int kLargerMagnitude = 0b1011;

// The n of the steps first .. first + 7 scaled by the power of two 1 / ulpsPerUnit
// (exactly): their reciprocals are the ratios r.
REIHE_AVX512 inline __m512d scaledSteps8(double first, double ulpsPerUnit) {
  return _mm512_mul_pd(_mm512_add_pd(_mm512_set1_pd(first), _mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0)),
                       _mm512_set1_pd(1 / ulpsPerUnit));
}

// One block from the scaled n (advanced past it): the lane sums of the rounded
// ratios' bits, and whether every step is sure.
template <bool kCoarse>
REIHE_AVX512 inline bool sumBlock8(__m512d& n, __m512d eight, __m512i& sum) {
  sum = _mm512_setzero_si512();
  __m512d farthest = _mm512_setzero_pd();  // the largest distance from a whole number
  for (int v = 0; v < kBlock / 8; ++v) {
    const __m512d r = kCoarse ? coarseReciprocal8(n) : reciprocal8(n);
    const __m512d rounded = _mm512_add_pd(r, _mm512_set1_pd(kRound));
    // r less the nearest whole number, ties to even as in `rounded` (exact).
    const __m512d off = _mm512_reduce_pd(r, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    farthest = _mm512_range_pd(farthest, off, kLargerMagnitude);
    sum = _mm512_add_epi64(sum, _mm512_castpd_si512(rounded));
    n = _mm512_add_pd(n, eight);
  }
  return _mm512_cmp_pd_mask(farthest, _mm512_set1_pd(kSure), _CMP_LT_OQ) == 0xff;
}

template <bool kCoarse>
REIHE_AVX512 void sumBlocksAvx512(double first, double ulpsPerUnit, int blocks,
                                  std::uint64_t* out) {
  const __m512d eight = _mm512_set1_pd(8 / ulpsPerUnit);
  __m512d n = scaledSteps8(first, ulpsPerUnit);
  const __m512i roundBits = _mm512_set1_epi64(static_cast<long long>(kBlock * kRoundBits));
  const __m512i unsure = _mm512_set1_epi64(static_cast<long long>(kUnsure));
  int b = 0;
  for (; b + 8 <= blocks; b += 8) {  // eight blocks' lanes summed together
    __m512i sums[8];
    __mmask8 unsureBlocks = 0;
    for (int i = 0; i < 8; ++i) {
      unsureBlocks |= sumBlock8<kCoarse>(n, eight, sums[i]) ? 0 : 1u << i;
    }
    const __m512i total = _mm512_sub_epi64(sumsOfLanes8(sums), roundBits);
    _mm512_storeu_si512(out + b, _mm512_mask_or_epi64(total, unsureBlocks, total, unsure));
  }
  for (; b < blocks; ++b) {
    __m512i sum;
    const bool allSure = sumBlock8<kCoarse>(n, eight, sum);
    out[b] = (sumOfLanes(sum) - kBlock * kRoundBits) | (allSure ? 0 : kUnsure);
  }
}

// Whether the coarse reciprocal is close enough for steps from `first` on: the
// ratio is largest at the first n.
inline bool coarseEnough(double first, double ulpsPerUnit) {
  return ulpsPerUnit <= kLargestCoarseRatio * first;
}

REIHE_AVX512 void blockSumsAvx512(double first, double ulpsPerUnit, int blocks,
                                  std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, std::int64_t{kBlock} * blocks));
  (coarseEnough(first, ulpsPerUnit) ? sumBlocksAvx512<true>
                                    : sumBlocksAvx512<false>)(first, ulpsPerUnit, blocks, out);
}

template <bool kCoarse>
REIHE_AVX512 void stepIncrementsAvx512(double first, double ulpsPerUnit, int count,
                                       std::uint64_t* out) {
  const __m512d round = _mm512_set1_pd(kRound), sure = _mm512_set1_pd(kSure);
  const __m512d eight = _mm512_set1_pd(8 / ulpsPerUnit);
  const __m512i roundBits = _mm512_set1_epi64(static_cast<long long>(kRoundBits));
  const __m512i unsure = _mm512_set1_epi64(static_cast<long long>(kUnsure));
  __m512d n = scaledSteps8(first, ulpsPerUnit);
  for (int i = 0; i < count; i += 8) {
    const __m512d r = kCoarse ? coarseReciprocal8(n) : reciprocal8(n);
    const __m512d rounded = _mm512_add_pd(r, round);
    const __m512d off = _mm512_reduce_pd(r, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __mmask8 isSure = _mm512_cmp_pd_mask(_mm512_abs_pd(off), sure, _CMP_LT_OQ);
    const __m512i inc =
        _mm512_mask_sub_epi64(unsure, isSure, _mm512_castpd_si512(rounded), roundBits);
    const int left = count - i;
    _mm512_mask_storeu_epi64(out + i, left >= 8 ? 0xff : (1u << left) - 1, inc);
    n = _mm512_add_pd(n, eight);
  }
}

REIHE_AVX512 void incrementsAvx512(double first, double ulpsPerUnit, int count,
                                   std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, count));
  (coarseEnough(first, ulpsPerUnit) ? stepIncrementsAvx512<true>
                                    : stepIncrementsAvx512<false>)(first, ulpsPerUnit, count, out);
}

// floorDivide for eight lanes, in doubles (d < kLargestVectorDivisor): N times
// the reciprocal of d lies within 1/2 of the exact Q = N / d (kLargestEnd above),
// so q - 1/2 (exact) lies in [Q - 1, Q] and its whole part c is the floor or one
// less. The remainder, N less c d, is a
// whole number below 2 d: one FMA gives it exactly. One correction, upwards,
// suffices. With the coarse reciprocal the same holds for Q <= 2^40.
template <bool kCoarse>
REIHE_AVX512 inline __m512d floorDivide8(__m512d numerator, __m512d d, __m512d& rem) {
  const __m512d q = _mm512_mul_pd(numerator, kCoarse ? coarseReciprocal8(d) : reciprocal8(d));
  const __m512d c = _mm512_roundscale_pd(_mm512_sub_pd(q, _mm512_set1_pd(0.5)),
                                         _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
  const __m512d r = _mm512_fnmadd_pd(c, d, numerator);
  const __mmask8 above = _mm512_cmp_pd_mask(r, d, _CMP_GE_OQ);
  rem = _mm512_mask_sub_pd(r, above, r, d);
  return _mm512_mask_add_pd(c, above, c, _mm512_set1_pd(1.0));
}

// The divisors of the levels top - 7 .. top, lane j holding top - j's (exact
// doubles below kLargestVectorDivisor).
REIHE_AVX512 inline __m512d divisors8(std::uint64_t top) {
  constexpr double g = kGridSteps;
  return _mm512_sub_pd(_mm512_set1_pd(static_cast<double>(classDivisor(top))),
                       _mm512_set_pd(7 * g, 6 * g, 5 * g, 4 * g, 3 * g, 2 * g, g, 0));
}

// sums[g] for eight groups, groupSum (kernel_sets.h) eight at a time, `top` the
// first group's top level and `before` the end before it.
REIHE_AVX512 inline void groupSums8(const std::uint64_t* ends, const std::uint8_t* halfwayLevels,
                                    std::uint64_t top, std::uint64_t before, std::uint64_t* sums) {
  __m512i v[8];
  for (int g = 0; g < 8; ++g) v[g] = _mm512_loadu_si512(ends + 8 * g);
  const __m512i lasts =
      _mm512_i64gather_epi64(_mm512_set_epi64(63, 55, 47, 39, 31, 23, 15, 7), ends, 8);
  const __m512i befores =
      _mm512_alignr_epi64(lasts, _mm512_set1_epi64(static_cast<long long>(before)), 7);
  const __m512i tops = _mm512_sub_epi64(_mm512_set1_epi64(static_cast<long long>(top)),
                                        _mm512_set_epi64(56, 48, 40, 32, 24, 16, 8, 0));
  const __m512i sum = _mm512_sub_epi64(
      _mm512_add_epi64(sumsOfLanes8(v),
                       _mm512_mullo_epi64(_mm512_sub_epi64(tops, _mm512_set1_epi64(8)), lasts)),
      _mm512_mullo_epi64(tops, befores));
  const __m512i halfway =
      _mm512_cvtepu8_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(halfwayLevels)));
  _mm512_storeu_si512(sums, _mm512_maskz_mov_epi64(_mm512_testn_epi64_mask(halfway, halfway), sum));
}

// Both choices are made once a call, at compile time in the loop.
template <bool kCoarse, bool kHalfwayCommon>
REIHE_AVX512 void endsAvx512(std::uint64_t numerator, std::uint64_t top, std::uint64_t before,
                             int groups, std::uint64_t* sums, std::uint64_t* ends,
                             std::uint64_t* halfEnds, std::uint8_t* halfwayLevels) {
  const __m512d num = _mm512_set1_pd(static_cast<double>(numerator));
  const __m512d one = _mm512_set1_pd(1), two = _mm512_set1_pd(2);
  const __m512d groupStep = _mm512_set1_pd(8 * kGridSteps);
  __m512d d = divisors8(top);
  for (int g = 0; g < groups; ++g) {
    __m512d rem;
    const __m512d endD = floorDivide8<kCoarse>(num, d, rem);
    // Exact: the remainder and twice the end are below 2^52.
    const __mmask8 halfway = _mm512_cmp_pd_mask(_mm512_add_pd(rem, _mm512_add_pd(endD, endD)),
                                                _mm512_sub_pd(d, one), _CMP_GE_OQ);
    const __m512i end = _mm512_cvtpd_epu64(endD);
    _mm512_storeu_si512(ends + 8 * g, end);
    halfwayLevels[g] = halfway;
    // Where halfway classes are common, both quotients always: a branch on them
    // would be mispredicted about as often as taken.
    if (kHalfwayCommon || halfway != 0) {
      const __m512d halfEnd = floorDivide8<kCoarse>(num, _mm512_sub_pd(d, two), rem);
      _mm512_storeu_si512(halfEnds + 8 * g,
                          _mm512_mask_mov_epi64(end, halfway, _mm512_cvtpd_epu64(halfEnd)));
    } else {
      _mm512_storeu_si512(halfEnds + 8 * g, end);
    }
    d = _mm512_sub_pd(d, groupStep);
  }
  // The sums, eight groups at a time; few would be of use where halfway
  // classes are common.
  int g = 0;
  for (; g + 8 <= groups && !kHalfwayCommon; g += 8) {
    groupSums8(ends + 8 * g, halfwayLevels + g, top - 8 * static_cast<std::uint64_t>(g),
               g == 0 ? before : ends[8 * g - 1], sums + g);
  }
  for (; g < groups; ++g) {  // the groups after the last eight
    sums[g] = kHalfwayCommon ? 0
                             : groupSum(ends + 8 * g, halfwayLevels[g],
                                        top - 8 * static_cast<std::uint64_t>(g),
                                        g == 0 ? before : ends[8 * g - 1]);
  }
}

REIHE_AVX512 void classEndsAvx512(std::uint64_t numerator, std::uint64_t top, std::uint64_t before,
                                  int groups, std::uint64_t* sums, std::uint64_t* ends,
                                  std::uint64_t* halfEnds, std::uint8_t* halfwayLevels,
                                  bool halfwayCommon) {
  REIHE_CHECK(classEndsInRange(numerator, top, before, groups));
  // floorDivide8 needs every divisor, and so every remainder, an exact double
  // below 2^52; levels so high hold no class worth a table.
  if (classDivisor(top) >= kLargestVectorDivisor) {
    portable().classEnds(numerator, top, before, groups, sums, ends, halfEnds, halfwayLevels,
                         halfwayCommon);
    return;
  }
  // The largest quotient is that of the lowest level's halfway class.
  const std::uint64_t lowest = top - 8 * static_cast<std::uint64_t>(groups) + 1;
  const bool coarse = numerator / (classDivisor(lowest) - 2) < kLargestCoarseQuotient;
  const auto ends8 = coarse ? (halfwayCommon ? endsAvx512<true, true> : endsAvx512<true, false>)
                            : (halfwayCommon ? endsAvx512<false, true> : endsAvx512<false, false>);
  ends8(numerator, top, before, groups, sums, ends, halfEnds, halfwayLevels);
}

}  // namespace

const KernelSet& REIHE_AVX512_SET() {
  static const KernelSet set{REIHE_AVX512_NAME, blockSumsAvx512, incrementsAvx512, classEndsAvx512};
  return set;
}

}  // namespace series::kernels

#endif
