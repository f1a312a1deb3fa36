#include <cfloat>
#include <cmath>

#include "series/engine/bulk_kernels.h"
#include "series/engine/kernel_sets.h"
#include "series/engine/step_classes.h"
#include "series/numbers/bits.h"
#include "series/numbers/checked.h"

// The portable kernels: plain C++ in doubles and integers, the reference of every
// other set and the one of every processor without AVX-512 or AVX2 and FMA.

#if defined(REIHE_PORTABLE_TARGET)
// The benchmarks build this source once more for one instruction set alone
// (bench/CMakeLists.txt), so that they time that clone on any processor.
#define REIHE_CLONES __attribute__((target(REIHE_PORTABLE_TARGET)))
#define REIHE_PORTABLE_SET portableForTarget
#define REIHE_PORTABLE_NAME "portable, " REIHE_PORTABLE_TARGET
#elif defined(__x86_64__) && defined(__GNUC__)
// One portable source, compiled for several instruction sets, chosen at start-up.
#define REIHE_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define REIHE_CLONES
#endif
#if !defined(REIHE_PORTABLE_SET)
#define REIHE_PORTABLE_SET portable
#define REIHE_PORTABLE_NAME "portable"
#endif

namespace series::kernels {
namespace {

// --- The error of the quotients -----------------------------------------------
//
// The ratio r = ulpsPerUnit / n: both are exact doubles (n a whole number up to
// 2^53, ulpsPerUnit a power of two), and the division rounds once to nearest:
// |r - R| <= 2^-53 R. Where the compiler evaluates at 64 bits (FLT_EVAL_METHOD 2:
// the x87 unit of 32-bit x86), r is that quotient held at 64 bits, within
// 2^-64 R, or rounded on to a double, within 2^-64 R + 2^-53 (1 + 2^-64) R:
// below (2^-53 + 2^-63) R either way.
constexpr double kRelativeError = 0x1p-53 + 0x1p-63;
// At the largest ratio, 2^36: 2^-17 + 2^-27, about half the bound all sets share.
constexpr double kPortableQuotientError = kLargestRatio * kRelativeError;
static_assert(kPortableQuotientError == 0x1p-17 + 0x1p-27 &&
              kPortableQuotientError <= kSetQuotientError);
// The class ends' quotient N / d (floorDivide): N = 2^(64-e) is exact, and so is
// d below 2^53, where the one rounding leaves q within kRelativeError Q < 1/2 +
// 2^-11 of Q for every Q below 2^52. A d of 2^53 or more rounds to a double itself
// (2^-53 more), but there Q <= 2^62 / 2^53 = 2^9, and q lies within 2^-42 of Q.
constexpr double kLargestEnd = 0x1p52;
static_assert(kLargestEnd * kRelativeError < 1);
static_assert(kLargestNumerator / (classDivisor(1) - 2) < (std::uint64_t{1} << 52),
              "class ends below 2^52");

// --- Rounding a ratio to whole ulps ---------------------------------------------
//
// The portable kernels round each ratio r to a whole number of ulps, in doubles,
// exactly whatever precision the compiler evaluates them at (FLT_EVAL_METHOD 2
// keeps 64 bits): every operation after the division has a representable result,
// so no rounding is left to that precision.
// 1. whole = rint(r): a whole number (to nearest, ties to even, the rounding mode
//    the program never changes). Not r + 2^52, which rounds r only where the sum
//    is rounded to a double: kept at 64 bits it rounds nothing.
// 2. r - whole is exact: whole is 0 below 1/2; above, it lies on r's grid (r's
//    ulp is 2^-16 or finer for r <= kLargestRatio) within 1/2 of r. Should r be
//    held at 64 bits in one use and at 53 in another, either lies within
//    kPortableQuotientError of the true ratio: an r within kSure of whole still
//    proves that the step adds whole ulps.
// 3. whole + 2^52 is a whole number below 2^53, a double: its bits hold whole
//    above 2^52's.
static_assert(FLT_EVAL_METHOD >= 0, "double operations at double precision or wider");

inline std::uint64_t ulpsOf(double whole) { return bitsOf(whole + kRound) - kRoundBits; }

REIHE_CLONES
void blockSumsPortable(double first, double ulpsPerUnit, int blocks, std::uint64_t* out) {
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, std::int64_t{kBlock} * blocks));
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
  REIHE_CHECK(stepsInRange(first, ulpsPerUnit, count));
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
  // The division is within 1/2 + 2^-11 of Q (kRelativeError above): q is the
  // floor, one less or one more, and the remainder, in integers, says which.
  REIHE_CHECK(d != 0 && numerator / d < (std::uint64_t{1} << 52));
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
  REIHE_CHECK(r >= 0 && r < static_cast<std::int64_t>(d));
  rem = static_cast<std::uint64_t>(r);
  return q;
}

void classEndsPortable(std::uint64_t numerator, std::uint64_t top, std::uint64_t before, int groups,
                       std::uint64_t* sums, std::uint64_t* ends, std::uint64_t* halfEnds,
                       std::uint8_t* halfwayLevels, bool) {
  REIHE_CHECK(classEndsInRange(numerator, top, before, groups));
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

}  // namespace

const KernelSet& REIHE_PORTABLE_SET() {
  static const KernelSet set{REIHE_PORTABLE_NAME, blockSumsPortable, incrementsPortable,
                             classEndsPortable};
  return set;
}

}  // namespace series::kernels
