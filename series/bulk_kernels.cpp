#include "series/bulk_kernels.h"

#include <cmath>

#include "series/bits.h"
#include "series/step_classes.h"

#if defined(__x86_64__) && defined(__GNUC__)
// One portable source, compiled for several instruction sets, chosen at start-up.
#define REIHE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#if !defined(REIHE_PORTABLE_KERNELS)
#define REIHE_AVX512_KERNELS 1
#if !defined(__clang__)
// GCC 12's own AVX-512 helpers leave a vector half undefined on purpose.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#endif
#else
#define REIHE_CLONES
#endif

namespace series::kernels {
namespace {

// Adding 2^52 rounds a smaller non-negative double to a whole number (nearest,
// ties to even); the bits of the sum then hold that number above 2^52's bits.
constexpr double kRound = 0x1p52;
constexpr std::uint64_t kRoundBits = 0x4330000000000000;
static_assert(kLargestRatio < kRound);

static_assert(kLargestNumerator / (classDivisor(1) - 2) < (std::uint64_t{1} << 52) &&
                  kLargestNumerator / (classDivisor(2) - 2) <= (std::uint64_t{1} << 51),
              "class ends below 2^52, from level 2 on below 2^51 (see floorDivide8)");

REIHE_CLONES
void blockSumsPortable(double first, double ulpsPerUnit, int blocks, std::uint64_t* out) {
  for (int b = 0; b < blocks; ++b) {
    const double from = first + static_cast<double>(b) * kBlock;
    std::uint64_t sum = 0, unsure = 0;  // integers and no branch: the loop vectorizes
    for (int i = 0; i < kBlock; ++i) {
      const double r = ulpsPerUnit / (from + i);
      const double rounded = r + kRound;
      // Both differences are exact: rounded - 2^52 is whole, and r lies within 1 of it.
      unsure |= static_cast<std::uint64_t>(std::fabs(r - (rounded - kRound)) >= kSure);
      sum += bitsOf(rounded) - kRoundBits;
    }
    out[b] = sum | (unsure != 0 ? kUnsure : 0);
  }
}

// floor(numerator / d) and its remainder, for a quotient below 2^52.
inline std::uint64_t floorDivide(std::uint64_t numerator, std::uint64_t d, std::uint64_t& rem) {
  std::uint64_t q =
      static_cast<std::uint64_t>(static_cast<double>(numerator) / static_cast<double>(d));
  // q is the floor, one less or one more: the remainder says which.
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

template <bool kCoarse>
REIHE_AVX512 void sumBlocksAvx512(double first, double ulpsPerUnit, int blocks,
                                  std::uint64_t* out) {
  // n scaled by the power of two 1 / ulpsPerUnit (exactly): its reciprocal is r.
  const double unit = 1 / ulpsPerUnit;
  const __m512d round = _mm512_set1_pd(kRound), sure = _mm512_set1_pd(kSure);
  const __m512d eight = _mm512_set1_pd(8 * unit);
  const __m512i magnitude = _mm512_set1_epi64(0x7fffffffffffffff);
  __m512d n =
      _mm512_mul_pd(_mm512_add_pd(_mm512_set1_pd(first), _mm512_set_pd(7, 6, 5, 4, 3, 2, 1, 0)),
                    _mm512_set1_pd(unit));
  for (int b = 0; b < blocks; ++b) {
    __m512i sum = _mm512_setzero_si512();
    __mmask8 allSure = 0xff;
    for (int v = 0; v < kBlock / 8; ++v) {
      const __m512d r = kCoarse ? coarseReciprocal8(n) : reciprocal8(n);
      const __m512d rounded = _mm512_add_pd(r, round);
      // r less the nearest whole number, ties to even as in `rounded` (exact).
      const __m512d off = _mm512_reduce_pd(r, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
      const __m512d distance =
          _mm512_castsi512_pd(_mm512_and_si512(_mm512_castpd_si512(off), magnitude));
      allSure = _mm512_mask_cmp_pd_mask(allSure, distance, sure, _CMP_LT_OQ);
      sum = _mm512_add_epi64(sum, _mm512_castpd_si512(rounded));
      n = _mm512_add_pd(n, eight);
    }
    const std::uint64_t total = sumOfLanes(sum) - kBlock * kRoundBits;
    out[b] = total | (allSure == 0xff ? 0 : kUnsure);
  }
}

REIHE_AVX512 void blockSumsAvx512(double first, double ulpsPerUnit, int blocks,
                                  std::uint64_t* out) {
  // The ratio is largest at the first n.
  if (ulpsPerUnit <= kLargestCoarseRatio * first) {
    sumBlocksAvx512<true>(first, ulpsPerUnit, blocks, out);
  } else {
    sumBlocksAvx512<false>(first, ulpsPerUnit, blocks, out);
  }
}

// floorDivide for eight lanes, the quotient from the reciprocal of d: N times
// it (exact, N is a power of two) lies within Q 2^-52 <= 1/2 of the exact
// Q = N / d for Q <= 2^51, so q - 1/2 (exact) lies in [Q - 1, Q] and its whole
// part is the floor or one less: one correction, upwards, suffices.
// With the coarse reciprocal (kCoarseError) the same holds for Q <= 2^40.
template <bool kCoarse>
REIHE_AVX512 inline __m512i floorDivide8(__m512i numerator, __m512d numeratorD, __m512i d,
                                         __m512i& rem) {
  const __m512d dd = _mm512_cvtepu64_pd(d);
  const __m512d q = _mm512_mul_pd(numeratorD, kCoarse ? coarseReciprocal8(dd) : reciprocal8(dd));
  const __m512i c = _mm512_cvttpd_epu64(_mm512_sub_pd(q, _mm512_set1_pd(0.5)));
  const __m512i r = _mm512_sub_epi64(numerator, _mm512_mullo_epi64(c, d));
  const __mmask8 above = _mm512_cmpge_epu64_mask(r, d);
  rem = _mm512_mask_sub_epi64(r, above, r, d);
  return _mm512_mask_add_epi64(c, above, c, _mm512_set1_epi64(1));
}

// The divisors of the levels top - 7 .. top, lane j holding top - j's.
REIHE_AVX512 inline __m512i divisors8(std::uint64_t top) {
  constexpr long long g = kGridSteps;
  return _mm512_sub_epi64(_mm512_set1_epi64(static_cast<long long>(classDivisor(top))),
                          _mm512_set_epi64(7 * g, 6 * g, 5 * g, 4 * g, 3 * g, 2 * g, g, 0));
}

// Both choices are made once a call, at compile time in the loop.
template <bool kCoarse, bool kHalfwayCommon>
REIHE_AVX512 void endsAvx512(std::uint64_t numerator, std::uint64_t top, std::uint64_t before,
                             int groups, std::uint64_t* sums, std::uint64_t* ends,
                             std::uint64_t* halfEnds, std::uint8_t* halfwayLevels) {
  const __m512i num = _mm512_set1_epi64(static_cast<long long>(numerator));
  const __m512d numD = _mm512_set1_pd(static_cast<double>(numerator));
  const __m512i one = _mm512_set1_epi64(1), two = _mm512_set1_epi64(2);
  const __m512i groupStep = _mm512_set1_epi64(8 * kGridSteps);
  __m512i d = divisors8(top);
  for (int g = 0; g < groups; ++g) {
    const std::uint64_t groupTop = top - 8 * static_cast<std::uint64_t>(g);
    __m512i rem;
    const __m512i end = floorDivide8<kCoarse>(num, numD, d, rem);
    const __mmask8 halfway = _mm512_cmpge_epu64_mask(
        _mm512_add_epi64(rem, _mm512_add_epi64(end, end)), _mm512_sub_epi64(d, one));
    _mm512_storeu_si512(ends + 8 * g, end);
    halfwayLevels[g] = halfway;
    const std::uint64_t last = lastLane(end);
    // Where halfway classes are common, both quotients always and no sums: a
    // branch on them would be mispredicted about as often as taken, and few
    // sums would be of use.
    if (kHalfwayCommon || halfway != 0) {
      _mm512_storeu_si512(
          halfEnds + 8 * g,
          _mm512_mask_mov_epi64(end, halfway,
                                floorDivide8<kCoarse>(num, numD, _mm512_sub_epi64(d, two), rem)));
      sums[g] = 0;
    } else {
      _mm512_storeu_si512(halfEnds + 8 * g, end);
      // The sum of m (E(m) - E(m + 1)) over the eight, telescoped: the first
      // seven ends, (top - 7) times the last, less top times the end before.
      sums[g] =
          sumOfLanes(_mm512_maskz_mov_epi64(0x7f, end)) + (groupTop - 7) * last - groupTop * before;
    }
    before = last;
    d = _mm512_sub_epi64(d, groupStep);
  }
}

REIHE_AVX512 void classEndsAvx512(std::uint64_t numerator, std::uint64_t top, std::uint64_t before,
                                  int groups, std::uint64_t* sums, std::uint64_t* ends,
                                  std::uint64_t* halfEnds, std::uint8_t* halfwayLevels,
                                  bool halfwayCommon) {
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

REIHE_CLONES
void increments(double first, double ulpsPerUnit, int count, std::uint64_t* out) {
  for (int i = 0; i < count; ++i) {
    const double r = ulpsPerUnit / (first + i);
    const double rounded = r + kRound;
    const bool sure = std::fabs(r - (rounded - kRound)) < kSure;
    out[i] = sure ? bitsOf(rounded) - kRoundBits : kUnsure;
  }
}

const KernelSet& portable() {
  static const KernelSet set{"portable", blockSumsPortable, classEndsPortable};
  return set;
}

const KernelSet* vector() {
#if REIHE_AVX512_KERNELS
  static const KernelSet set{"AVX-512", blockSumsAvx512, classEndsAvx512};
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
