#include "series/engine/stretch_sum.h"

#include <cmath>

#include "series/engine/step_classes.h"
#include "series/engine/steps_in_binade.h"
#include "series/numbers/bits.h"

// Why a stretch's sum is known before its s (fast_run.cpp, Steps 1 and 3):
// - While every step starts at least its largest increment plus kTopClearance ulps
//   below the binade's top, the exact step adds a whole number of ulps decided by n
//   and, in a halfway class, by the parity of s. So the exact steps from any two s
//   of one parity add the same ulps, as long as both stay that clear of the top.
// - sumStretch takes the stretch from the lowest s of each parity (0 and 1 ulps
//   above 2^e), by StepsInBinade, whose steps are the exact ones (steps_in_binade.cpp),
//   with a beyond the binade; it gives up where those call for an exact step.
// - joinStretch accepts a sum only where the run from its real s ends at or below
//   a and so far below the top that one more largest step would stay clear of
//   it: s only grows, so each of its steps is that clear of the top, and none
//   passes a.
// - After a halfway step s is even (the tie goes to the even s), so the two runs
//   add the same from the first n where their parities meet: the odd one is
//   followed only that far.

namespace series {
namespace {

// Steps the two runs are compared after: speed only.
constexpr std::uint64_t kParityLook = 4096;

class LowRun {
 public:
  LowRun(const Binade& b, std::uint64_t from, std::uint64_t ulps)
      : steps_(b, {from, fromBits(bitsOf(b.base()) + ulps)}, 2 * b.base()),
        startUlps_(ulps),
        base_(bitsOf(b.base())) {}

  // The steps up to n = to; false where the kernels stopped short of it.
  bool to(std::uint64_t n) {
    steps_.byBlocks(n);
    return steps_.where().n == n;
  }
  std::uint64_t added() const { return bitsOf(steps_.where().s) - base_ - startUlps_; }

 private:
  StepsInBinade steps_;
  std::uint64_t startUlps_;
  std::uint64_t base_;
};

}  // namespace

std::optional<StretchSum> sumStretch(int e, std::uint64_t from, std::uint64_t to) {
  if (from >= to || to > StepsInBinade::lastN() || !StepsInBinade::canTake(e, {from, 0})) {
    return std::nullopt;
  }
  const Binade binade(e);
  if (!binade.hasClosedForm()) return std::nullopt;
  LowRun even(binade, from, 0);
  LowRun odd(binade, from, 1);
  // Both runs side by side until their parities meet, then the even one alone.
  std::uint64_t n = from;
  bool met = false;
  while (n < to && !met) {
    n = std::min(to, n + kParityLook);
    if (!even.to(n) || !odd.to(n)) return std::nullopt;
    met = ((even.added() ^ (odd.added() + 1)) & 1) == 0;
  }
  const std::uint64_t oddAhead = odd.added() - even.added();
  if (!even.to(to)) return std::nullopt;
  // The step to from + 1 adds the most; one ulp more covers a halfway step's tie.
  const auto largest =
      static_cast<std::uint64_t>(std::ceil(binade.ulpsPerUnit() / static_cast<double>(from + 1)));
  return StretchSum{e, from, to, even.added(), even.added() + oddAhead, largest + 1};
}

std::optional<std::uint64_t> joinableEnd(RunPoint at, int e, std::uint64_t from,
                                         std::uint64_t fromEven, std::uint64_t fromOdd,
                                         std::uint64_t largestStep, double a) {
  if (at.n != from || at.s > a || std::ilogb(at.s) != e) return std::nullopt;
  const Binade binade(e);
  const std::uint64_t ulps = binade.ulpsOf(at.s);
  const std::uint64_t end = ulps + ((ulps & 1) != 0 ? fromOdd : fromEven);
  if (end > binade.boundInUlps(a) || end > kHighestClearUlps - largestStep) return std::nullopt;
  return end;
}

std::optional<RunPoint> joinStretch(RunPoint at, const StretchSum& sum, double a) {
  const std::optional<std::uint64_t> end =
      joinableEnd(at, sum.exponent, sum.from, sum.fromEven, sum.fromOdd, sum.largestStep, a);
  if (!end) return std::nullopt;
  return RunPoint{sum.to, fromBits(bitsOf(Binade(sum.exponent).base()) + *end)};
}

}  // namespace series
