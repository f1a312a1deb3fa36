// The WebAssembly SIMD kernels: the values of the portable ones
// (portable_kernels.cpp), two lanes at a time in WebAssembly's 128-bit vectors,
// for the page's core built with them (-msimd128). WebAssembly has no reciprocal
// estimate and no FMA: the ratios are divisions, as in the portable set, and the
// class ends' remainders are computed in 64-bit integer lanes.
//
// The kernel tests also build this file with every intrinsic emulated in portable
// C: REIHE_EMULATED_INTRINSICS then names the header that provides them
// (tests/support/emulated_wasm_simd.h), and the set is emulatedWasmSimdKernels().
#include "series/engine/kernel_sets.h"

#if defined(REIHE_EMULATED_INTRINSICS)
#include REIHE_EMULATED_INTRINSICS
#define REIHE_WASM_SIMD_SET emulatedWasmSimdKernels
#define REIHE_WASM_SIMD_NAME "WebAssembly SIMD emulated"
#elif REIHE_WASM_SIMD_KERNELS
#include <wasm_simd128.h>
#define REIHE_WASM_SIMD_SET wasmSimdKernels
#define REIHE_WASM_SIMD_NAME "WebAssembly SIMD"
#endif

#if defined(REIHE_WASM_SIMD_SET)

#include <cstdint>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step_classes.h"
#include "series/numbers/checked.h"

namespace series::kernels {
namespace {

// --- The error of the quotients -------------------------------------------------
//
// The ratio r = ulpsPerUnit / n, one division of exact doubles (n a whole number
// up to 2^53, ulpsPerUnit a power of two), rounded once to nearest as every
// WebAssembly vector operation is: |r - R| <= 2^-53 R, at the largest ratio 2^-17.
constexpr double kWasmQuotientError = kLargestRatio * 0x1p-53;
static_assert(kWasmQuotientError <= kSetQuotientError);
// The class ends' quotient q = N / d, the same one division, lies within 2^-53 Q
// of Q = N / d: below 1/2 for every Q up to 2^51 (the levels from 2 on, d below
// kLargestVectorDivisor).
constexpr double kLargestEnd = 0x1p51;
static_assert(kLargestEnd * 0x1p-53 < 0.5);
static_assert(kLargestNumerator / (classDivisor(2) - 2) <= (std::uint64_t{1} << 51),
              "class ends from level 2 on at most 2^51");
constexpr std::uint64_t kLargestVectorDivisor = std::uint64_t{1} << 52;

// Adding 2^52 rounds a ratio or quotient below 2^52 to a whole number (nearest,
// ties to even, as rint): the sum lies in [2^52, 2^53), where the doubles are the
// whole numbers, and its bits less kRoundBits are that number.
inline v128_t roundedBits(v128_t x) { return wasm_f64x2_add(x, wasm_f64x2_splat(kRound)); }

// x less the whole number roundedBits gave it (exact, portable_kernels.cpp step 2).
inline v128_t offWhole(v128_t x, v128_t rounded) {
  return wasm_f64x2_sub(x, wasm_f64x2_sub(rounded, wasm_f64x2_splat(kRound)));
}

inline std::uint64_t sumOfLanes(v128_t v) {
  return static_cast<std::uint64_t>(wasm_i64x2_extract_lane(v, 0)) +
         static_cast<std::uint64_t>(wasm_i64x2_extract_lane(v, 1));
}

// The steps first, first + 1 (whole doubles up to 2^53: adding to them is exact).
inline v128_t firstSteps(double first) {
  return wasm_f64x2_add(wasm_f64x2_splat(first), wasm_f64x2_make(0, 1));
}

// Four vectors of steps a round (eight steps): their divisions overlap.
constexpr int kVectors = 4;

void blockSumsWasmSimd(double first, double ulpsPerUnit, int blocks, std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, std::int64_t{kBlock} * blocks));
  const v128_t ulps = wasm_f64x2_splat(ulpsPerUnit), step = wasm_f64x2_splat(2 * kVectors);
  v128_t n[kVectors];
  n[0] = firstSteps(first);
  for (int k = 1; k < kVectors; ++k) n[k] = wasm_f64x2_add(n[k - 1], wasm_f64x2_splat(2));
  for (int b = 0; b < blocks; ++b) {
    v128_t sum = wasm_i64x2_splat(0), farthest = wasm_f64x2_splat(0);
    for (int i = 0; i < kBlock; i += 2 * kVectors) {
      for (v128_t& steps : n) {
        const v128_t r = wasm_f64x2_div(ulps, steps);
        const v128_t rounded = roundedBits(r);
        farthest = wasm_f64x2_pmax(farthest, wasm_f64x2_abs(offWhole(r, rounded)));
        sum = wasm_i64x2_add(sum, rounded);
        steps = wasm_f64x2_add(steps, step);
      }
    }
    const bool allSure = wasm_i64x2_bitmask(wasm_f64x2_lt(farthest, wasm_f64x2_splat(kSure))) == 3;
    out[b] = (sumOfLanes(sum) - kBlock * kRoundBits) | (allSure ? 0 : kUnsure);
  }
}

// The increments of two steps, kUnsure where one is not sure.
inline v128_t twoIncrements(v128_t ulps, v128_t steps) {
  const v128_t r = wasm_f64x2_div(ulps, steps);
  const v128_t rounded = roundedBits(r);
  const v128_t sure = wasm_f64x2_lt(wasm_f64x2_abs(offWhole(r, rounded)), wasm_f64x2_splat(kSure));
  const v128_t inc =
      wasm_i64x2_sub(rounded, wasm_i64x2_splat(static_cast<std::int64_t>(kRoundBits)));
  return wasm_v128_bitselect(inc, wasm_i64x2_splat(static_cast<std::int64_t>(kUnsure)), sure);
}

void incrementsWasmSimd(double first, double ulpsPerUnit, int count, std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, count));
  const v128_t ulps = wasm_f64x2_splat(ulpsPerUnit), step = wasm_f64x2_splat(2 * kVectors);
  v128_t n[kVectors];
  n[0] = firstSteps(first);
  for (int k = 1; k < kVectors; ++k) n[k] = wasm_f64x2_add(n[k - 1], wasm_f64x2_splat(2));
  int i = 0;
  for (; i + 2 * kVectors <= count; i += 2 * kVectors) {
    for (int k = 0; k < kVectors; ++k) {
      wasm_v128_store(out + i + 2 * k, twoIncrements(ulps, n[k]));
      n[k] = wasm_f64x2_add(n[k], step);
    }
  }
  // The last few, two at a time, the very last alone.
  for (v128_t steps = n[0]; i < count; i += 2) {
    const v128_t two = twoIncrements(ulps, steps);
    out[i] = static_cast<std::uint64_t>(wasm_i64x2_extract_lane(two, 0));
    if (i + 1 < count) out[i + 1] = static_cast<std::uint64_t>(wasm_i64x2_extract_lane(two, 1));
    steps = wasm_f64x2_add(steps, wasm_f64x2_splat(2));
  }
}

// floor(N / d) and its remainder, two lanes, d an exact double below
// kLargestVectorDivisor in `divisor` and as an integer in `d`. The quotient q lies
// within 1/2 of Q (kLargestEnd above), so the whole number nearest q is the floor
// of Q or one more; the remainder N - c d, computed modulo 2^64 in integers, is
// exact, in [-d, d), and negative where c is one more. One correction, downwards.
inline v128_t floorDivide2(v128_t numerator, std::int64_t n, v128_t divisor, v128_t d,
                           v128_t& rem) {
  const v128_t c = wasm_i64x2_sub(roundedBits(wasm_f64x2_div(numerator, divisor)),
                                  wasm_i64x2_splat(static_cast<std::int64_t>(kRoundBits)));
  const v128_t r = wasm_i64x2_sub(wasm_i64x2_splat(n), wasm_i64x2_mul(c, d));
  const v128_t above = wasm_i64x2_lt(r, wasm_i64x2_splat(0));  // all ones where c is one more
  rem = wasm_i64x2_add(r, wasm_v128_and(d, above));
  return wasm_i64x2_add(c, above);
}

// The levels of a group, from its top down: four vectors of two, as doubles and
// as integers.
struct GroupDivisors {
  v128_t asDoubles[4];
  v128_t asIntegers[4];
};

inline GroupDivisors divisorsFrom(std::uint64_t top) {
  GroupDivisors d;
  const auto g = static_cast<std::int64_t>(kGridSteps);
  const auto topDivisor = static_cast<std::int64_t>(classDivisor(top));
  for (int k = 0; k < 4; ++k) {
    d.asIntegers[k] = wasm_i64x2_make(topDivisor - 2 * k * g, topDivisor - (2 * k + 1) * g);
    d.asDoubles[k] = wasm_f64x2_make(static_cast<double>(topDivisor - 2 * k * g),
                                     static_cast<double>(topDivisor - (2 * k + 1) * g));
  }
  return d;
}

// One group: its ends, its halfway classes' ends and its halfway bits, and the sum
// of its ends in two lanes.
template <bool kHalfwayCommon>
inline std::uint8_t endsOfGroup(v128_t num, std::int64_t numerator, const GroupDivisors& d,
                                std::uint64_t* ends, std::uint64_t* halfEnds, v128_t& endSum) {
  v128_t end[4], halfway[4];
  v128_t anyHalfway = wasm_i64x2_splat(0);
  endSum = wasm_i64x2_splat(0);
  for (int k = 0; k < 4; ++k) {
    v128_t rem;
    end[k] = floorDivide2(num, numerator, d.asDoubles[k], d.asIntegers[k], rem);
    // remainder + 2 E >= D - 1, all below 2^53.
    halfway[k] = wasm_i64x2_gt(wasm_i64x2_add(rem, wasm_i64x2_add(end[k], end[k])),
                               wasm_i64x2_sub(d.asIntegers[k], wasm_i64x2_splat(2)));
    anyHalfway = wasm_v128_or(anyHalfway, halfway[k]);
    endSum = wasm_i64x2_add(endSum, end[k]);
    wasm_v128_store(ends + 2 * k, end[k]);
  }
  // Where halfway classes are common, both quotients always: a branch on them
  // would be mispredicted about as often as taken.
  if (!kHalfwayCommon && !wasm_v128_any_true(anyHalfway)) {
    for (int k = 0; k < 4; ++k) wasm_v128_store(halfEnds + 2 * k, end[k]);
    return 0;
  }
  int bits = 0;
  for (int k = 0; k < 4; ++k) {
    v128_t rem;
    const v128_t halfEnd =
        floorDivide2(num, numerator, wasm_f64x2_sub(d.asDoubles[k], wasm_f64x2_splat(2)),
                     wasm_i64x2_sub(d.asIntegers[k], wasm_i64x2_splat(2)), rem);
    wasm_v128_store(halfEnds + 2 * k, wasm_v128_bitselect(halfEnd, end[k], halfway[k]));
    bits |= static_cast<int>(wasm_i64x2_bitmask(halfway[k])) << (2 * k);
  }
  return static_cast<std::uint8_t>(bits);
}

template <bool kHalfwayCommon>
void endsWasmSimd(std::uint64_t numerator, std::uint64_t top, std::uint64_t before, int groups,
                  std::uint64_t* sums, std::uint64_t* ends, std::uint64_t* halfEnds,
                  std::uint8_t* halfwayLevels) {
  const v128_t num = wasm_f64x2_splat(static_cast<double>(numerator));
  const auto n = static_cast<std::int64_t>(numerator);
  for (int g = 0; g < groups; ++g, top -= 8) {
    v128_t endSum;
    const std::uint8_t halfway = endsOfGroup<kHalfwayCommon>(
        num, n, divisorsFrom(top), ends + 8 * g, halfEnds + 8 * g, endSum);
    halfwayLevels[g] = halfway;
    // The sum of m (E(m) - E(m + 1)) over the group, telescoped: its eight ends,
    // plus (top - 8) times its last, less top times the end before it.
    const std::uint64_t last = ends[8 * g + 7];
    sums[g] = halfway != 0 ? 0 : sumOfLanes(endSum) + (top - 8) * last - top * before;
    before = last;
  }
}

void classEndsWasmSimd(std::uint64_t numerator, std::uint64_t top, std::uint64_t before, int groups,
                       std::uint64_t* sums, std::uint64_t* ends, std::uint64_t* halfEnds,
                       std::uint8_t* halfwayLevels, bool halfwayCommon) {
  REIHE_CHECK(classEndsInRange(numerator, top, before, groups));
  // floorDivide2 needs every divisor an exact double below 2^52; levels so high
  // hold no class worth a table.
  if (classDivisor(top) >= kLargestVectorDivisor) {
    portable().classEnds(numerator, top, before, groups, sums, ends, halfEnds, halfwayLevels,
                         halfwayCommon);
    return;
  }
  (halfwayCommon ? endsWasmSimd<true> : endsWasmSimd<false>)(numerator, top, before, groups, sums,
                                                             ends, halfEnds, halfwayLevels);
}

}  // namespace

const KernelSet& REIHE_WASM_SIMD_SET() {
  static const KernelSet set{REIHE_WASM_SIMD_NAME, blockSumsWasmSimd, incrementsWasmSimd,
                             classEndsWasmSimd};
  return set;
}

}  // namespace series::kernels

#endif
