// The AVX2 kernels, for processors with AVX2 and FMA but not AVX-512: the values
// of the portable ones (portable_kernels.cpp), four lanes at a time, each quotient
// from the divider, rounded once. (A reciprocal refined by FMA steps, as the
// AVX-512 set takes it, was slower than the divider on an AVX2 processor.)
//
// The kernel tests also build this file with every intrinsic emulated in portable
// C: REIHE_EMULATED_INTRINSICS then names the header that provides them
// (tests/support/emulated_avx2.h), and the set is emulatedAvx2Kernels().
#include "series/engine/kernel_sets.h"

#if defined(REIHE_EMULATED_INTRINSICS)
#include REIHE_EMULATED_INTRINSICS
#define REIHE_AVX2
#define REIHE_AVX2_SET emulatedAvx2Kernels
#define REIHE_AVX2_NAME "AVX2 emulated"
#elif REIHE_AVX2_KERNELS
#include <immintrin.h>
#define REIHE_AVX2 __attribute__((target("avx2,fma")))
#define REIHE_AVX2_SET avx2Kernels
#define REIHE_AVX2_NAME "AVX2"
#endif

#if defined(REIHE_AVX2_SET)

#include <cstdint>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step_classes.h"
#include "series/numbers/checked.h"

namespace series::kernels {
namespace {

// --- The error of the quotients -------------------------------------------------
//
// The ratio r = ulpsPerUnit / n, both exact doubles, is one division rounded to
// nearest (each vector instruction rounds to a double, whatever FLT_EVAL_METHOD
// says of scalar code): |r - R| <= 2^-53 R, at the largest ratio 2^-17.
constexpr double kRelativeError = 0x1p-53;
constexpr double kAvx2QuotientError = kLargestRatio * kRelativeError;
static_assert(kAvx2QuotientError <= kSetQuotientError);
// The class ends' quotient N / d (floorDivide4) likewise, within 2^-53 Q: at most
// 1/4 for every Q up to 2^51 (the levels from 2 on).
constexpr double kLargestEnd = 0x1p51;
static_assert(kLargestEnd * kRelativeError <= 0.25);
static_assert(kLargestNumerator / (classDivisor(2) - 2) <= (std::uint64_t{1} << 51),
              "class ends from level 2 on at most 2^51");

REIHE_AVX2 inline std::uint64_t sumOfLanes(__m256i v) {
  const __m128i two = _mm_add_epi64(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(two)) +
         static_cast<std::uint64_t>(_mm_extract_epi64(two, 1));
}

// The n of the steps first .. first + 3.
REIHE_AVX2 inline __m256d steps4(double first) {
  return _mm256_add_pd(_mm256_set1_pd(first), _mm256_set_pd(3, 2, 1, 0));
}

// The ratios of four steps rounded to whole ulps, 2^52 + whole (`rounded`: adding
// 2^52 rounds r, below it, to nearest, ties to even), and all ones in each lane
// whose step is not sure: |r - whole| >= kSure, where r - whole is exact
// (portable_kernels.cpp, step 2).
struct Rounded4 {
  __m256d rounded;
  __m256d unsure;
};

REIHE_AVX2 inline Rounded4 roundedRatios4(__m256d unit, __m256d n) {
  const __m256d round = _mm256_set1_pd(kRound);
  const __m256d r = _mm256_div_pd(unit, n);
  const __m256d rounded = _mm256_add_pd(r, round);
  const __m256d off = _mm256_sub_pd(r, _mm256_sub_pd(rounded, round));
  const __m256d magnitude = _mm256_andnot_pd(_mm256_set1_pd(-0.0), off);
  return {rounded, _mm256_cmp_pd(magnitude, _mm256_set1_pd(kSure), _CMP_GE_OQ)};
}

REIHE_AVX2 void blockSumsAvx2(double first, double ulpsPerUnit, int blocks, std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, std::int64_t{kBlock} * blocks));
  const __m256d unit = _mm256_set1_pd(ulpsPerUnit), four = _mm256_set1_pd(4);
  __m256d n = steps4(first);
  for (int b = 0; b < blocks; ++b) {
    __m256i sum = _mm256_setzero_si256();
    __m256d unsure = _mm256_setzero_pd();
    for (int v = 0; v < kBlock / 4; ++v) {
      const Rounded4 step = roundedRatios4(unit, n);
      sum = _mm256_add_epi64(sum, _mm256_castpd_si256(step.rounded));
      unsure = _mm256_or_pd(unsure, step.unsure);
      n = _mm256_add_pd(n, four);
    }
    out[b] =
        (sumOfLanes(sum) - kBlock * kRoundBits) | (_mm256_movemask_pd(unsure) != 0 ? kUnsure : 0);
  }
}

// The increments of the four steps from n, kUnsure where not sure.
REIHE_AVX2 inline __m256i increments4(__m256d unit, __m256d n) {
  const Rounded4 step = roundedRatios4(unit, n);
  const __m256i whole = _mm256_sub_epi64(_mm256_castpd_si256(step.rounded),
                                         _mm256_set1_epi64x(static_cast<long long>(kRoundBits)));
  return _mm256_blendv_epi8(whole, _mm256_set1_epi64x(static_cast<long long>(kUnsure)),
                            _mm256_castpd_si256(step.unsure));
}

REIHE_AVX2 void incrementsAvx2(double first, double ulpsPerUnit, int count, std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, count));
  const __m256d unit = _mm256_set1_pd(ulpsPerUnit), four = _mm256_set1_pd(4);
  __m256d n = steps4(first);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), increments4(unit, n));
    n = _mm256_add_pd(n, four);
  }
  if (i < count) {  // the lanes below count - i; the memory of the others is not touched
    const __m256i stored =
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(count - i), _mm256_set_epi64x(3, 2, 1, 0));
    _mm256_maskstore_epi64(reinterpret_cast<long long*>(out + i), stored, increments4(unit, n));
  }
}

// floorDivide for four lanes, in doubles (d < kLargestVectorDivisor), returning
// 2^52 + the floor: the quotient N / d rounded once lies within 1/4 of the exact
// Q (kLargestEnd above), so the whole number c nearest it, which adding 2^52
// rounds it to, is the floor or one more. The remainder N - c d, a whole number
// in [-d, d), comes exactly from one FMA (bulk_kernels.h); one correction,
// downwards, suffices.
REIHE_AVX2 inline __m256d floorDivide4(__m256d numerator, __m256d d, __m256d& rem) {
  const __m256d round = _mm256_set1_pd(kRound);
  const __m256d rounded = _mm256_add_pd(_mm256_div_pd(numerator, d), round);
  const __m256d r = _mm256_fnmadd_pd(_mm256_sub_pd(rounded, round), d, numerator);
  const __m256d below = _mm256_cmp_pd(r, _mm256_setzero_pd(), _CMP_LT_OQ);
  rem = _mm256_add_pd(r, _mm256_and_pd(below, d));
  return _mm256_sub_pd(rounded, _mm256_and_pd(below, _mm256_set1_pd(1)));
}

// A whole number below 2^52 from 2^52 plus it.
REIHE_AVX2 inline __m256i wholeOf(__m256d rounded) {
  return _mm256_sub_epi64(_mm256_castpd_si256(rounded),
                          _mm256_set1_epi64x(static_cast<long long>(kRoundBits)));
}

// Four levels of a group: their ends and halfway ends from the divisors d, and
// the bits of the levels whose halfway class is not empty.
template <bool kHalfwayCommon>
REIHE_AVX2 inline int fourEnds(__m256d numerator, __m256d d, std::uint64_t* ends,
                               std::uint64_t* halfEnds) {
  __m256d rem;
  const __m256d rounded = floorDivide4(numerator, d, rem);
  const __m256d end = _mm256_sub_pd(rounded, _mm256_set1_pd(kRound));
  // Exact: the remainder and twice the end are below 2^52.
  const __m256d halfway = _mm256_cmp_pd(_mm256_add_pd(rem, _mm256_add_pd(end, end)),
                                        _mm256_sub_pd(d, _mm256_set1_pd(1)), _CMP_GE_OQ);
  const int halfwayBits = _mm256_movemask_pd(halfway);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(ends), wholeOf(rounded));
  // Where halfway classes are common, both quotients always: a branch on them
  // would be mispredicted about as often as taken.
  __m256d halfRounded = rounded;
  if (kHalfwayCommon || halfwayBits != 0) {
    halfRounded = _mm256_blendv_pd(
        rounded, floorDivide4(numerator, _mm256_sub_pd(d, _mm256_set1_pd(2)), rem), halfway);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(halfEnds), wholeOf(halfRounded));
  return halfwayBits;
}

template <bool kHalfwayCommon>
REIHE_AVX2 void endsAvx2(std::uint64_t numerator, std::uint64_t top, std::uint64_t before,
                         int groups, std::uint64_t* sums, std::uint64_t* ends,
                         std::uint64_t* halfEnds, std::uint8_t* halfwayLevels) {
  const __m256d num = _mm256_set1_pd(static_cast<double>(numerator));
  // Lane j the divisor of level top - j (exact doubles below kLargestVectorDivisor).
  constexpr double g = kGridSteps;
  const __m256d groupStep = _mm256_set1_pd(8 * g), halfStep = _mm256_set1_pd(4 * g);
  __m256d d = _mm256_sub_pd(_mm256_set1_pd(static_cast<double>(classDivisor(top))),
                            _mm256_set_pd(3 * g, 2 * g, g, 0));
  for (int group = 0; group < groups; ++group) {
    std::uint64_t* groupEnds = ends + 8 * group;
    std::uint64_t* groupHalfEnds = halfEnds + 8 * group;
    const int low = fourEnds<kHalfwayCommon>(num, d, groupEnds, groupHalfEnds);
    const int high =
        fourEnds<kHalfwayCommon>(num, _mm256_sub_pd(d, halfStep), groupEnds + 4, groupHalfEnds + 4);
    halfwayLevels[group] = static_cast<std::uint8_t>(low | high << 4);
    sums[group] = kHalfwayCommon ? 0
                                 : groupSum(groupEnds, halfwayLevels[group],
                                            top - 8 * static_cast<std::uint64_t>(group), before);
    before = groupEnds[7];
    d = _mm256_sub_pd(d, groupStep);
  }
}

}  // namespace

const KernelSet& REIHE_AVX2_SET() {
  static const KernelSet set{REIHE_AVX2_NAME, blockSumsAvx2, incrementsAvx2,
                             vectorClassEnds<endsAvx2<false>, endsAvx2<true>>};
  return set;
}

}  // namespace series::kernels

#endif
