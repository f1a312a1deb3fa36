#include "series/engine/bulk_kernels.h"

#include <cfloat>
#include <cmath>

#include "series/engine/step_classes.h"
#include "series/numbers/bits.h"

#if defined(__x86_64__) && defined(__GNUC__)
// One portable source, compiled for several instruction sets, chosen at start-up.
#define REIHE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#if !defined(REIHE_PORTABLE_KERNELS)
#define REIHE_AVX512_KERNELS 1
#if !defined(__clang__)
// GCC 12's own AVX-512 helpers leave a vector half undefined on purpose.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>
#endif
#else
#define REIHE_CLONES
#endif

namespace series::kernels {
namespace {

static_assert(kLargestNumerator / (classDivisor(1) - 2) < (std::uint64_t{1} << 52) &&
                  kLargestNumerator / (classDivisor(2) - 2) <= (std::uint64_t{1} << 51),
              "class ends below 2^52, from level 2 on below 2^51 (see floorDivide8)");

// The portable kernels round each ratio r to a whole number of ulps, in doubles,
// exactly whatever precision the compiler evaluates them at (FLT_EVAL_METHOD 2:
// the x87 unit of 32-bit x86 keeps 64 bits): every operation after the division
// has a representable result, so no rounding is left to that precision.
// 1. whole = rint(r): a whole number (to nearest, ties to even, the rounding mode
//    the program never changes). Not r + 2^52, which rounds r only where the sum
//    is rounded to a double: kept at 64 bits it rounds nothing.
// 2. r - whole is exact: whole is 0 below 1/2; above, it lies on r's grid (r's
//    ulp is 2^-16 or finer for r <= kLargestRatio) within 1/2 of r. Should r be
//    held at 64 bits in one use and at 53 in another, either lies within
//    kQuotientError of the true ratio: an r within kSure of whole still proves
//    that the step adds whole ulps.
// 3. whole + 2^52 is a whole number below 2^53, a double: its bits hold whole
//    above 2^52's.
static_assert(FLT_EVAL_METHOD >= 0, "double operations at double precision or wider");
constexpr double kRound = 0x1p52;
constexpr std::uint64_t kRoundBits = 0x4330000000000000;
static_assert(kLargestRatio < kRound);

inline std::uint64_t ulpsOf(double whole) { return bitsOf(whole + kRound) - kRoundBits; }

REIHE_CLONES
void blockSumsPortable(double first, double ulpsPerUnit, int blocks, std::uint64_t* out) {
  for (int b = 0; b < blocks; ++b) {
    const double from = first + static_cast<double>(b) * kBlock;
    std::uint64_t sum = 0, unsure = 0;  // integers and no branch: the loop vectorizes
    for (int i = 0; i < kBlock; ++i) {
      const double r = ulpsPerUnit / (from + i);
      const double whole = std::rint(r);
      unsure |= static_cast<std::uint64_t>(std::fabs(r - whole) >= kSure);
      sum += ulpsOf(whole);
    }
    out[b] = sum | (unsure != 0 ? kUnsure : 0);
  }
}

REIHE_CLONES
void incrementsPortable(double first, double ulpsPerUnit, int count, std::uint64_t* out) {
  for (int i = 0; i < count; ++i) {
    const double r = ulpsPerUnit / (first + i);
    const double whole = std::rint(r);
    // All ones where unsure; a select in integers, no branch: the loop vectorizes.
    const std::uint64_t unsure = 0 - static_cast<std::uint64_t>(std::fabs(r - whole) >= kSure);
    out[i] = (ulpsOf(whole) & ~unsure) | (kUnsure & unsure);
  }
}

// floor(numerator / d) and its remainder, for a quotient below 2^52.
inline std::uint64_t floorDivide(std::uint64_t numerator, std::uint64_t d, std::uint64_t& rem) {
  // The division, rounded to a double or (FLT_EVAL_METHOD 2) to 64 bits first, is
  // within Q 2^-52 < 1 of Q: q is the floor, one less or one more, and the
  // remainder, in integers, says which.
  std::uint64_t q =
      static_cast<std::uint64_t>(static_cast<double>(numerator) / static_cast<double>(d));
  auto r = static_cast<std::int64_t>(numerator - q * d);
  if (r < 0) {
    q -= 1;
    r += static_cast<std::int64_t>(d);
  } else if (r >= static_cast<std::int64_t>(d)) {
    q += 1;
    r -= static_cast<std::int64_t>(d);
  }
  rem = static_cast<std::uint64_t>(r);
  return q;
}

void classEndsPortable(std::uint64_t numerator, std::uint64_t top, std::uint64_t before, int groups,
                       std::uint64_t* sums, std::uint64_t* ends, std::uint64_t* halfEnds,
                       std::uint8_t* halfwayLevels, bool) {
  for (int g = 0; g < groups; ++g) {
    std::uint64_t sum = 0;
    std::uint8_t halfway = 0;
    for (int j = 0; j < 8; ++j) {
      const int i = 8 * g + j;
      const std::uint64_t m = top - i, d = classDivisor(m);
      std::uint64_t rem;
      const std::uint64_t end = floorDivide(numerator, d, rem);
      ends[i] = halfEnds[i] = end;
      if (rem + 2 * end >= d - 1) {
        halfway |= 1 << j;
        halfEnds[i] = floorDivide(numerator, d - 2, rem);
      }
      sum += m * (end - before);
      before = end;
    }
    sums[g] = halfway == 0 ? sum : 0;
    halfwayLevels[g] = halfway;
  }
}

#if REIHE_AVX512_KERNELS
#define REIHE_AVX512 __attribute__((target("avx512f,avx512dq")))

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

REIHE_AVX512 inline std::uint64_t lastLane(__m512i v) {
  return static_cast<std::uint64_t>(_mm_extract_epi64(_mm512_extracti64x2_epi64(v, 3), 1));
}

// 1/x: the 14-bit estimate and two Newton steps, each an FMA; within 2^-52 of
// 1/x (see kQuotientError) for normal x.
REIHE_AVX512 inline __m512d reciprocal8(__m512d x) {
  const __m512d one = _mm512_set1_pd(1.0);
  __m512d y = _mm512_rcp14_pd(x);
  __m512d e = _mm512_fnmadd_pd(x, y, one);
  y = _mm512_fmadd_pd(y, e, y);
  e = _mm512_fnmadd_pd(x, y, one);
  return _mm512_fmadd_pd(y, e, y);
}

// 1/x from the 14-bit estimate by one third-order step, y (1 + e + e^2) with
// e = 1 - x y: relative error e^3 <= 2^-42 plus roundings of about 3 2^-53,
// below kCoarseError.
REIHE_AVX512 inline __m512d coarseReciprocal8(__m512d x) {
  const __m512d y = _mm512_rcp14_pd(x);
  const __m512d e = _mm512_fnmadd_pd(x, y, _mm512_set1_pd(1.0));
  return _mm512_fmadd_pd(y, _mm512_fmadd_pd(e, e, e), y);
}
constexpr double kCoarseError = 0x1.01p-42;  // 2^-42 (1 + 2^-8)
// Ratios up to this stay within kQuotientError with the coarse reciprocal.
constexpr double kLargestCoarseRatio = 0x1p25;
static_assert(kLargestCoarseRatio * kCoarseError < kQuotientError);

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
  (coarseEnough(first, ulpsPerUnit) ? stepIncrementsAvx512<true>
                                    : stepIncrementsAvx512<false>)(first, ulpsPerUnit, count, out);
}

constexpr std::uint64_t kLargestVectorDivisor = std::uint64_t{1} << 52;

// floorDivide for eight lanes, in doubles (d < kLargestVectorDivisor): N times
// the reciprocal of d (exact, N is a power of two) lies within Q 2^-52 <= 1/2 of
// the exact Q = N / d for Q <= 2^51, so q - 1/2 (exact) lies in [Q - 1, Q] and
// its whole part c is the floor or one less. The remainder, N less c d, is a
// whole number below 2 d: one FMA gives it exactly. One correction, upwards,
// suffices. With the coarse reciprocal (kCoarseError) the same holds for
// Q <= 2^40.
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

// sums[g] for eight groups from their ends, `top` the first group's top level
// and `before` the end before it: the sum of m (E(m) - E(m + 1)) over a group,
// telescoped, is its eight ends, plus (top - 8) times its last, less top times
// the end before it. 0 for a group with a halfway class.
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

// The same for one group, for the groups after the last eight.
inline std::uint64_t groupSum(const std::uint64_t* ends, std::uint8_t halfwayLevels,
                              std::uint64_t top, std::uint64_t before) {
  if (halfwayLevels != 0) return 0;
  std::uint64_t sum = 0;
  for (int j = 0; j < 8; ++j) sum += ends[j];
  return sum + (top - 8) * ends[7] - top * before;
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
  for (; g < groups; ++g) {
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
  // floorDivide8 needs every divisor, and so every remainder, an exact double
  // below 2^52; levels so high hold no class worth a table.
  if (classDivisor(top) >= kLargestVectorDivisor) {
    classEndsPortable(numerator, top, before, groups, sums, ends, halfEnds, halfwayLevels,
                      halfwayCommon);
    return;
  }
  // The largest quotient is that of the lowest level's halfway class.
  constexpr std::uint64_t kLargestCoarseQuotient = std::uint64_t{1} << 40;
  static_assert(kLargestCoarseQuotient * kCoarseError <= 0.5);
  const std::uint64_t lowest = top - 8 * static_cast<std::uint64_t>(groups) + 1;
  const bool coarse = numerator / (classDivisor(lowest) - 2) < kLargestCoarseQuotient;
  const auto ends8 = coarse ? (halfwayCommon ? endsAvx512<true, true> : endsAvx512<true, false>)
                            : (halfwayCommon ? endsAvx512<false, true> : endsAvx512<false, false>);
  ends8(numerator, top, before, groups, sums, ends, halfEnds, halfwayLevels);
}

bool hasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}
#endif

}  // namespace

const KernelSet& portable() {
  static const KernelSet set{"portable", blockSumsPortable, incrementsPortable, classEndsPortable};
  return set;
}

const KernelSet* vector() {
#if REIHE_AVX512_KERNELS
  static const KernelSet set{"AVX-512", blockSumsAvx512, incrementsAvx512, classEndsAvx512};
  static const bool available = hasAvx512();
  return available ? &set : nullptr;
#else
  return nullptr;
#endif
}

const KernelSet& chosen() {
  static const KernelSet& set = vector() != nullptr ? *vector() : portable();
  return set;
}

}  // namespace series::kernels
