// The WebAssembly SIMD kernels: the values of the portable ones
// (portable_kernels.cpp), two lanes at a time in WebAssembly's 128-bit vectors,
// for the page's core built with them (-msimd128). WebAssembly has no reciprocal
// estimate and no FMA: the ratios are divisions, as in the portable set, and the
// class ends the floors of divisions, where no rounded quotient of a group is
// whole, the portable kernel's elsewhere.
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
// The class ends' quotients q = N / d, the same one division of exact doubles,
// rounded to nearest: rounding is monotonic and keeps the whole numbers below
// 2^53, so where k <= Q < k + 1, k <= q <= k + 1, and floor(q) = floor(Q) unless q
// is whole. Q never is (d is odd and above 1, N a power of two): a whole q marks a
// quotient the portable kernel computes (endsWasmSimd). q lies within 2^-53 Q of
// Q, so within kEndError Q (the test for halfway classes, noHalfwayBelow).
constexpr double kEndError = 0x1p-52;
static_assert(classDivisor(1) % 2 == 1 && kGridSteps % 2 == 0, "the divisors odd");
// Every d an exact double, every floor a whole number below 2^52.
constexpr std::uint64_t kLargestVectorDivisor = std::uint64_t{1} << 52;
static_assert(kLargestNumerator / (classDivisor(2) - 2) < (std::uint64_t{1} << 52),
              "class ends from level 2 on below 2^52");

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

// --- The class ends ------------------------------------------------------------

// The divisors of the levels top .. top - 7, two a vector (exact doubles).
inline void divisorsFrom(std::uint64_t top, v128_t (&d)[4]) {
  const auto topDivisor = static_cast<double>(classDivisor(top));
  constexpr double g = kGridSteps;
  for (int k = 0; k < 4; ++k) {
    d[k] = wasm_f64x2_make(topDivisor - 2 * k * g, topDivisor - (2 * k + 1) * g);
  }
}

// Below which part of a whole number a call's quotient q = N / d leaves the
// halfway class after it empty: N / (d - 2) lies at most 2 N / (d - 2)^2 above
// N / d (the largest at the lowest level), and the class is not empty only where
// that carries Q past a whole number; q lies within kEndError times the largest
// Q of Q.
inline v128_t noHalfwayBelow(std::uint64_t numerator, std::uint64_t lowest) {
  const auto d = static_cast<double>(classDivisor(lowest) - 2);
  const double largest = static_cast<double>(numerator) / d;
  // 1 - 2^-40 for the roundings here: each relative, 2^-53.
  const double carry = 2 * largest / d / (1 - 0x1p-40);
  return wasm_f64x2_splat(1 - carry - kEndError * (largest + 1));
}

// floor(N / d), two lanes, as whole numbers' bits, and q less its floor, `part`
// (exact: Sterbenz, or q below 2). `clear` keeps all ones where q is not whole.
inline v128_t floorDivide2(v128_t numerator, v128_t d, v128_t& clear, v128_t& part) {
  const v128_t q = wasm_f64x2_div(numerator, d);
  const v128_t floor = wasm_f64x2_floor(q);
  part = wasm_f64x2_sub(q, floor);
  clear = wasm_v128_and(clear, wasm_f64x2_ne(q, floor));
  return wasm_i64x2_sub(roundedBits(floor),
                        wasm_i64x2_splat(static_cast<std::int64_t>(kRoundBits)));
}

// One group: its ends, its halfway classes' ends (the halfway class of m is not
// empty where they differ) and its halfway bits, the sum of its ends in two lanes,
// and whether no quotient was whole.
template <bool kHalfwayCommon>
inline bool endsOfGroup(v128_t num, v128_t noHalfway, std::uint64_t top, std::uint64_t* ends,
                        std::uint64_t* halfEnds, std::uint8_t& halfway, v128_t& endSum) {
  v128_t d[4], end[4], part;
  divisorsFrom(top, d);
  v128_t clear = wasm_i64x2_splat(-1), nearHalfway = wasm_i64x2_splat(0);
  endSum = wasm_i64x2_splat(0);
  for (int k = 0; k < 4; ++k) {
    end[k] = floorDivide2(num, d[k], clear, part);
    nearHalfway = wasm_v128_or(nearHalfway, wasm_f64x2_ge(part, noHalfway));
    endSum = wasm_i64x2_add(endSum, end[k]);
    wasm_v128_store(ends + 2 * k, end[k]);
  }
  int bits = 0;
  // Where halfway classes are common, both quotients always: a branch on them
  // would be mispredicted about as often as taken.
  if (!kHalfwayCommon && !wasm_v128_any_true(nearHalfway)) {
    for (int k = 0; k < 4; ++k) wasm_v128_store(halfEnds + 2 * k, end[k]);
  } else {
    for (int k = 0; k < 4; ++k) {
      const v128_t halfEnd =
          floorDivide2(num, wasm_f64x2_sub(d[k], wasm_f64x2_splat(2)), clear, part);
      bits |= static_cast<int>(wasm_i64x2_bitmask(wasm_i64x2_ne(end[k], halfEnd))) << (2 * k);
      wasm_v128_store(halfEnds + 2 * k, halfEnd);
    }
  }
  halfway = static_cast<std::uint8_t>(bits);
  return wasm_i64x2_all_true(clear);
}

// The groups one by one; where one of its quotients is whole, the portable kernel
// computes the group.
template <bool kHalfwayCommon>
void endsWasmSimd(std::uint64_t numerator, std::uint64_t top, std::uint64_t before, int groups,
                  std::uint64_t* sums, std::uint64_t* ends, std::uint64_t* halfEnds,
                  std::uint8_t* halfwayLevels) {
  const v128_t noHalfway =
      noHalfwayBelow(numerator, top - 8 * static_cast<std::uint64_t>(groups) + 1);
  const v128_t num = wasm_f64x2_splat(static_cast<double>(numerator));
  for (int g = 0; g < groups; ++g, top -= 8) {
    std::uint64_t* const groupEnds = ends + 8 * g;
    v128_t endSum;
    if (!endsOfGroup<kHalfwayCommon>(num, noHalfway, top, groupEnds, halfEnds + 8 * g,
                                     halfwayLevels[g], endSum)) {
      portable().classEnds(numerator, top, before, 1, sums + g, groupEnds, halfEnds + 8 * g,
                           halfwayLevels + g, kHalfwayCommon);
    } else if (halfwayLevels[g] != 0) {
      sums[g] = 0;
    } else {
      // The sum of m (E(m) - E(m + 1)) over the group, telescoped: its eight ends,
      // plus (top - 8) times its last, less top times the end before it.
      sums[g] = sumOfLanes(endSum) + (top - 8) * groupEnds[7] - top * before;
    }
    before = groupEnds[7];
  }
}

}  // namespace

const KernelSet& REIHE_WASM_SIMD_SET() {
  static const KernelSet set{REIHE_WASM_SIMD_NAME, blockSumsWasmSimd, incrementsWasmSimd,
                             vectorClassEnds<endsWasmSimd<false>, endsWasmSimd<true>>};
  return set;
}

}  // namespace series::kernels

#endif
