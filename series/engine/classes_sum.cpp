#include "series/engine/classes_sum.h"

#include <algorithm>
#include <cmath>

#include "series/engine/class_walk.h"
#include "series/engine/report_points.h"
#include "series/engine/step_classes.h"
#include "series/engine/stretch_sum.h"
#include "series/numbers/bits.h"

// Why the classes' sum is known before their s (fast_run.cpp, Steps 3 and 4):
// - Clear of the binade's top, a class adds the same ulps from every s of one
//   parity: its first step adds the increment of that parity, every later one
//   that of an even s. So the walks from the lowest s of each parity (0 and 1
//   ulps above 2^e) add what the walk from any s of that parity adds, as long as
//   both stay that clear of the top; the walk (class_walk.cpp) keeps its own
//   s clear, with a beyond the binade.
// - Class ends depend on n alone, so both walks stop at the same n, and the last
//   report point passed is the same for both.
// - joinClasses accepts a sum only where the run from its real s ends at or below
//   a and one largest step below the top: s only grows, so each step starts
//   clear of the top, and none passes a.
// - Where a halfway class is not empty, its first step leaves s even: from there
//   the two walks add the same, and the odd one is followed only that far.

namespace series {
namespace {

namespace rp = report_points;

// The parts the two walks are compared after: speed only.
constexpr std::uint64_t kParityLooks = 16;

struct LowWalk {
  WalkPosition at;
  PassedPoint passed;

  LowWalk(const Binade& b, std::uint64_t from, std::uint64_t ulps)
      : at{from, ulps, ClassPlace::of(b.classByFormula(from + 1))} {}

  // Whole classes up to the last one that ends at or before n.
  void to(const Binade& b, std::uint64_t n) {
    while (at.n < n) {
      const WalkLimits limits{n, UINT64_MAX, rp::pointAfter(at.n), UINT64_MAX};
      if (walkClasses(b, at, limits, passed) == 0) return;
    }
  }
};

}  // namespace

std::optional<ClassesSum> sumClasses(int e, std::uint64_t from, std::uint64_t to) {
  const Binade binade(e);
  if (from >= to || e < 2 || !binade.hasClosedForm()) return std::nullopt;
  LowWalk even(binade, from, 0);
  LowWalk odd(binade, from, 1);
  const std::uint64_t look = (to - from) / kParityLooks + 1;
  // Both walks side by side until their parities meet, then the even one alone.
  bool met = false;
  for (std::uint64_t n = from; n < to && !met;) {
    n = to - n > look ? n + look : to;
    even.to(binade, n);
    odd.to(binade, n);
    if (odd.at.n != even.at.n) return std::nullopt;
    met = ((even.at.ulps ^ odd.at.ulps) & 1) == 0;
  }
  const std::uint64_t oddAhead = (odd.at.ulps - 1) - even.at.ulps;  // modulo 2^64
  const std::uint64_t oddPassedAt = odd.at.n;
  even.to(binade, to);
  if (even.at.n != to) return std::nullopt;
  ClassesSum sum{e, from, to, even.at.ulps, even.at.ulps + oddAhead, 0, 0, 0, 0};
  sum.largestStep = static_cast<std::uint64_t>(
      ClassPlace::of(binade.classByFormula(from + 1)).stepClass().largest());
  if (even.passed.n != 0) {
    sum.passedN = even.passed.n;
    sum.passedFromEven = even.passed.ulps;
    // A point the odd walk passed too is its own last one.
    sum.passedFromOdd =
        even.passed.n <= oddPassedAt ? odd.passed.ulps - 1 : even.passed.ulps + oddAhead;
  }
  return sum;
}

std::optional<ClassesJoined> joinClasses(RunPoint at, const ClassesSum& sum, double a) {
  const std::optional<std::uint64_t> end =
      joinableEnd(at, sum.exponent, sum.from, sum.fromEven, sum.fromOdd, sum.largestStep, a);
  if (!end) return std::nullopt;
  const Binade binade(sum.exponent);
  const std::uint64_t base = bitsOf(binade.base());
  ClassesJoined joined{{sum.to, fromBits(base + *end)}, {}};
  if (sum.passedN != 0) {
    const std::uint64_t ulps = binade.ulpsOf(at.s);
    const std::uint64_t passed = (ulps & 1) != 0 ? sum.passedFromOdd : sum.passedFromEven;
    joined.lastPassed = {sum.passedN, fromBits(base + ulps + passed)};
  }
  return joined;
}

}  // namespace series
