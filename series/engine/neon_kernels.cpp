// The NEON kernels (AArch64's Advanced SIMD): the values of the portable ones
// (portable_kernels.cpp), two lanes of doubles at a time, with reciprocals from
// the processor's 8-bit estimate in place of divisions.
//
// The kernel tests also build this file with every intrinsic emulated in portable
// C: REIHE_EMULATED_INTRINSICS then names the header that provides them
// (tests/support/emulated_neon.h), and the set is emulatedNeonKernels().
#include "series/engine/kernel_sets.h"

#if defined(REIHE_EMULATED_INTRINSICS)
#include REIHE_EMULATED_INTRINSICS
#define REIHE_NEON_SET emulatedNeonKernels
#define REIHE_NEON_NAME "NEON emulated"
#elif REIHE_NEON_KERNELS
#include <arm_neon.h>
#define REIHE_NEON_SET neonKernels
#define REIHE_NEON_NAME "NEON"
#endif

#if defined(REIHE_NEON_SET)

#include <cstdint>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step_classes.h"
#include "series/numbers/checked.h"

namespace series::kernels {
namespace {

// --- The error of the reciprocals -----------------------------------------------
//
// Newton steps, not divisions: a Cortex-A core's divider takes 19 to 64 cycles a
// vector in LLVM's models, where the steps keep the FMA units busy (docs/speed.md).
//
// reciprocal2: y0 = the estimate of 1/x (FRECPE, Arm's RecipEstimate: a table of
// 256 intervals, |1 - x y0| at most 187/65536, about 2^-8.45, at x = 137/128),
// then three times e = 1 - x y and y + y e, each an FMA rounded once (relative
// u = 2^-53). With 1 - x y = t, 1 - x y' is t^2, less t (1 - t) times the relative
// rounding of e, less the rounding of y' times x y': after the first step below
// 2^-16 + 2^-52, the second 2^-32 + 2^-52, the third 2^-53 + 2^-64 + 2^-82.
constexpr double kEstimateError = 0x1p-8;
static_assert(187.0 / 65536 < kEstimateError);
constexpr double afterNewtonStep(double t) {
  constexpr double u = 0x1p-53;
  return t * t + u * t * (1 + t) + u * (1 + t * t + u * t * (1 + t));
}
constexpr double kReciprocalError = 0x1p-53 + 0x1p-64 + 0x1p-80;
static_assert(afterNewtonStep(afterNewtonStep(afterNewtonStep(kEstimateError))) <=
                  kReciprocalError &&
              kReciprocalError < 0x1p-52);
// The ratio r is the reciprocal of the scaled n (exact), within kReciprocalError
// R: at the largest ratio 2^-17 + 2^-28 + 2^-44, inside the bound all sets keep.
constexpr double kNeonQuotientError = kLargestRatio * kReciprocalError;
static_assert(kNeonQuotientError <= kSetQuotientError);
// The class ends' quotient N / d: N times the reciprocal of d, a power of two
// times it (exact), is within 1/2 of Q (bulk_kernels.h) for every Q up to 2^51,
// the levels from 2 on; strictly, as floorDivide2 rounds it to nearest.
constexpr double kLargestEnd = 0x1p51;
static_assert(kLargestEnd * kReciprocalError < 0.5);
static_assert(kLargestNumerator / (classDivisor(2) - 2) <= (std::uint64_t{1} << 51),
              "class ends from level 2 on at most 2^51");

// 1/x within kReciprocalError of 1/x for normal x.
inline float64x2_t reciprocal2(float64x2_t x) {
  const float64x2_t one = vdupq_n_f64(1.0);
  float64x2_t y = vrecpeq_f64(x);
  for (int i = 0; i < 3; ++i) y = vfmaq_f64(y, y, vfmsq_f64(one, x, y));
  return y;
}

inline float64x2_t pairOf(double low, double high) {
  const double lanes[2] = {low, high};
  return vld1q_f64(lanes);
}

// The ratios r of four steps at a time, from the n first .. first + 3 on: the
// reciprocals of the n scaled by the power of two 1 / ulpsPerUnit (exactly), two
// vectors side by side, so that an in-order core need not wait on one chain of
// Newton steps.
class StepRatios {
 public:
  struct Four {
    float64x2_t low, high;  // the steps to n, n + 1 and to n + 2, n + 3
  };

  // unit = 1 / ulpsPerUnit, a power of two: its multiples are exact.
  StepRatios(double first, double unit)
      : low_(vmulq_f64(pairOf(first, first + 1), vdupq_n_f64(unit))),
        high_(vaddq_f64(low_, vdupq_n_f64(2 * unit))),
        four_(vdupq_n_f64(4 * unit)) {}

  Four next() {
    const Four r{reciprocal2(low_), reciprocal2(high_)};
    low_ = vaddq_f64(low_, four_);
    high_ = vaddq_f64(high_, four_);
    return r;
  }

 private:
  float64x2_t low_, high_, four_;
};

// Adding 2^52 rounds r to a whole number (nearest, ties to even, as the portable
// kernels round; vector instructions round to a double whatever FLT_EVAL_METHOD
// says of scalar code), held in the fraction bits; taking 2^52 away again leaves
// the whole number, and r less it is exact. Only instructions of the rounding mode
// in force: those of a mode of their own (FCVTNU, FRINTN) cost qemu a change of
// mode each.
struct Rounded {
  float64x2_t bits;      // the whole number plus 2^52
  float64x2_t distance;  // |r - the whole number|
};

inline Rounded rounded(float64x2_t r) {
  const float64x2_t round = vdupq_n_f64(kRound);
  const float64x2_t bits = vaddq_f64(r, round);
  return {bits, vabdq_f64(r, vsubq_f64(bits, round))};
}

void blockSumsNeon(double first, double ulpsPerUnit, int blocks, std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, std::int64_t{kBlock} * blocks));
  StepRatios ratios(first, 1 / ulpsPerUnit);
  for (int b = 0; b < blocks; ++b) {
    uint64x2_t sum = vdupq_n_u64(0);
    float64x2_t farthest = vdupq_n_f64(0);  // the largest distance from a whole number
    for (int v = 0; v < kBlock / 4; ++v) {
      const StepRatios::Four r = ratios.next();
      for (const float64x2_t ratio : {r.low, r.high}) {
        const Rounded whole = rounded(ratio);
        sum = vaddq_u64(sum, vreinterpretq_u64_f64(whole.bits));
        farthest = vmaxq_f64(farthest, whole.distance);
      }
    }
    out[b] = (vaddvq_u64(sum) - kBlock * kRoundBits) | (vmaxvq_f64(farthest) < kSure ? 0 : kUnsure);
  }
}

// The increments of two steps, or kUnsure.
inline uint64x2_t increments2(float64x2_t r) {
  const Rounded whole = rounded(r);
  const uint64x2_t ulps = vsubq_u64(vreinterpretq_u64_f64(whole.bits), vdupq_n_u64(kRoundBits));
  return vbslq_u64(vcltq_f64(whole.distance, vdupq_n_f64(kSure)), ulps, vdupq_n_u64(kUnsure));
}

// As many lanes of v as `left` asks for, two at most.
inline void storeLanes(std::uint64_t* out, uint64x2_t v, int left) {
  if (left >= 2) {
    vst1q_u64(out, v);
  } else if (left == 1) {
    vst1q_lane_u64(out, v, 0);
  }
}

void incrementsNeon(double first, double ulpsPerUnit, int count, std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, count));
  StepRatios ratios(first, 1 / ulpsPerUnit);
  for (int i = 0; i < count; i += 4) {
    const StepRatios::Four r = ratios.next();
    storeLanes(out + i, increments2(r.low), count - i);
    storeLanes(out + i + 2, increments2(r.high), count - i - 2);
  }
}

// floor(N / d) and its remainder, two lanes (d < kLargestVectorDivisor): the
// quotient lies within 1/2 of Q = N / d (kLargestEnd above), so the whole number
// c nearest it (rounded as above) is the floor or one more. The remainder, N less
// c d, is a whole number from -d to below d: one FMA gives it exactly. One
// correction, downwards, suffices.
struct FloorQuotients {
  float64x2_t floor, remainder;
};

inline FloorQuotients floorDivide2(float64x2_t numerator, float64x2_t d) {
  const float64x2_t round = vdupq_n_f64(kRound);
  const float64x2_t q = vmulq_f64(numerator, reciprocal2(d));
  const float64x2_t c = vsubq_f64(vaddq_f64(q, round), round);
  const float64x2_t r = vfmsq_f64(numerator, c, d);
  const uint64x2_t below = vcltzq_f64(r);
  return {vbslq_f64(below, vsubq_f64(c, vdupq_n_f64(1)), c), vbslq_f64(below, vaddq_f64(r, d), r)};
}

// A whole double below 2^52 as an integer: its fraction bits above 2^52's.
inline uint64x2_t wholeBits(float64x2_t whole) {
  return vsubq_u64(vreinterpretq_u64_f64(vaddq_f64(whole, vdupq_n_f64(kRound))),
                   vdupq_n_u64(kRoundBits));
}

// One choice a call, made at compile time in the loop.
template <bool kHalfwayCommon>
void endsNeon(std::uint64_t numerator, std::uint64_t top, std::uint64_t before, int groups,
              std::uint64_t* sums, std::uint64_t* ends, std::uint64_t* halfEnds,
              std::uint8_t* halfwayLevels) {
  const float64x2_t num = vdupq_n_f64(static_cast<double>(numerator));
  const float64x2_t one = vdupq_n_f64(1), two = vdupq_n_f64(2);
  const float64x2_t pairStep = vdupq_n_f64(2 * kGridSteps);
  // Bit j of a group's halfway levels for lane j of its eight.
  const std::uint64_t bitPairs[4][2] = {{1, 2}, {4, 8}, {16, 32}, {64, 128}};
  // Lane j of the pair k of a group: level top - 8 g - 2 k - j (exact doubles).
  const auto topDivisor = static_cast<double>(classDivisor(top));
  float64x2_t d = pairOf(topDivisor, topDivisor - kGridSteps);
  for (int g = 0; g < groups; ++g) {
    std::uint64_t* const groupEnds = ends + 8 * g;
    float64x2_t divisors[4];
    uint64x2_t end[4], halfway[4], bits = vdupq_n_u64(0);
    for (int k = 0; k < 4; ++k) {
      const FloorQuotients e = floorDivide2(num, d);
      // Exact: the remainder and twice the end are below 2^52.
      halfway[k] =
          vcgeq_f64(vaddq_f64(e.remainder, vaddq_f64(e.floor, e.floor)), vsubq_f64(d, one));
      bits = vorrq_u64(bits, vandq_u64(halfway[k], vld1q_u64(bitPairs[k])));
      end[k] = wholeBits(e.floor);
      vst1q_u64(groupEnds + 2 * k, end[k]);
      divisors[k] = d;
      d = vsubq_f64(d, pairStep);
    }
    const auto levels = static_cast<std::uint8_t>(vaddvq_u64(bits));
    halfwayLevels[g] = levels;
    // Where halfway classes are common, both quotients always: a branch on them
    // would be mispredicted about as often as taken.
    for (int k = 0; k < 4; ++k) {
      uint64x2_t halfEnd = end[k];
      if (kHalfwayCommon || levels != 0) {
        const FloorQuotients h = floorDivide2(num, vsubq_f64(divisors[k], two));
        halfEnd = vbslq_u64(halfway[k], wholeBits(h.floor), end[k]);
      }
      vst1q_u64(halfEnds + 8 * g + 2 * k, halfEnd);
    }
    const std::uint64_t groupTop = top - 8 * static_cast<std::uint64_t>(g);
    sums[g] =
        kHalfwayCommon ? 0 : groupSum(groupEnds, levels, groupTop, g == 0 ? before : groupEnds[-1]);
  }
}

}  // namespace

const KernelSet& REIHE_NEON_SET() {
  static const KernelSet set{REIHE_NEON_NAME, blockSumsNeon, incrementsNeon,
                             vectorClassEnds<endsNeon<false>, endsNeon<true>>};
  return set;
}

}  // namespace series::kernels

#endif
