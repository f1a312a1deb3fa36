#include "series/engine/term_by_term.h"

#include <algorithm>
#include <cmath>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step.h"
#include "series/engine/step_classes.h"
#include "series/numbers/bits.h"

// Why these steps give addTerm's s, step for step (the argument of fast_run.cpp,
// Steps 1, 3 and 5, in the form used here):
// - While s stays in its binade [2^e, 2^(e+1)), s is 2^e plus a whole number of
//   ulps, and a step that starts at least its increment plus kTopClearance ulps
//   below the top adds a whole number of ulps decided by n alone, or, in a halfway
//   class, by n and the parity of s.
// - The kernels compute, for each n of a chunk, the nearest integer to
//   R = 2^(52-e) / n where it is surely that increment, and kUnsure elsewhere.
// - An unsure step takes its class from the closed form, and the steps after it
//   in the same class add that class's increment for the parity of s at each.
// - Every other step (below kAheadFrom, near a binade's top, in [1, 2) where
//   there is no closed form, past 2^53) is an exact step.
// The increments are added to s one by one in the order of n; nothing is skipped.

namespace series {
namespace {

namespace kn = kernels;

// Below this n every binade's ratio 2^(52-e) / n exceeds what the kernels take.
constexpr std::uint64_t kAheadFrom = 8192;
// Speed only: steps whose increments are computed in one call of the kernel.
constexpr int kChunk = 512;
// The kernels take n as doubles: every n of a chunk at most 2^53.
constexpr std::uint64_t kLastAheadN = (std::uint64_t{1} << 53) - kChunk;

// The steps from n_ while s stays in the binade it starts in.
class StepsInBinade {
 public:
  StepsInBinade(RunPoint from, double a)
      : binade_(std::ilogb(from.s)),
        baseBits_(bitsOf(binade_.base())),
        n_(from.n),
        ulps_(binade_.ulpsOf(from.s)),
        aUlps_(binade_.boundInUlps(a)),
        highest_(std::min(aUlps_, kHighestClearUlps)) {}

  // Whether the kernels' conditions hold from `from` on, up to kLastAheadN.
  static bool canTake(RunPoint from) {
    if (from.n < kAheadFrom || from.n > kLastAheadN) return false;
    const int e = std::ilogb(from.s);
    return e >= 0 && e <= 62 &&
           std::ldexp(1.0, kFractionBits - e) <=
               kn::kLargestRatio * static_cast<double>(from.n + 1);
  }

  // Up to n == limit (at most kLastAheadN), the step that passes a, or the step
  // before one that must be exact; true when s has passed a.
  bool to(std::uint64_t limit) {
    alignas(64) std::uint64_t incs[kChunk];
    while (n_ < limit) {
      const int count = static_cast<int>(std::min<std::uint64_t>(kChunk, limit - n_));
      increments_(static_cast<double>(n_ + 1), binade_.ulpsPerUnit(), count, incs);
      // A sure increment that keeps s clear of the top and at or below a is added
      // at once; kUnsure (2^63) fails the test as well.
      std::uint64_t ulps = ulps_;  // in a register: the chain through s
      int i = 0;
      // Four steps a round while none is unsure and the fourth ends clear: s only
      // grows, so then each of them does. (Two kUnsure flags would carry out of the
      // sum: they are tested apart.)
      for (; i + 4 <= count; i += 4) {
        const std::uint64_t* four = incs + i;
        const std::uint64_t after = ulps + four[0] + four[1] + four[2] + four[3];
        if (((four[0] | four[1] | four[2] | four[3]) & kn::kUnsure) != 0 || after > highest_) break;
        ulps = after;
      }
      for (; i < count; ++i) {
        const std::uint64_t after = ulps + incs[i];
        if (after > highest_) break;
        ulps = after;
      }
      ulps_ = ulps;
      n_ += static_cast<std::uint64_t>(i);
      if (i == count) continue;
      const std::uint64_t inc = incs[i];
      if (inc != kn::kUnsure) {
        if (!endsClearOfTop(ulps_ + inc)) return false;  // an exact step next
        ulps_ += inc;                                    // past a
        n_ += 1;
        return true;
      }
      const Taken taken = classSteps(limit);
      if (taken != Taken::Some) return taken == Taken::PassedA;
    }
    return false;
  }

  RunPoint where() const { return {n_, fromBits(baseBits_ + ulps_)}; }

 private:
  enum class Taken { Some, PassedA, NeedsExactStep };

  // From the unsure step to n_ + 1 on, the steps of its class, each adding the
  // class's increment for the parity of s before it.
  Taken classSteps(std::uint64_t limit) {
    if (!binade_.hasClosedForm()) return Taken::NeedsExactStep;
    const StepClass c = binade_.classByFormula(n_ + 1);
    const std::uint64_t last = std::min(binade_.endOfClass(c), limit);
    const auto largest = static_cast<std::uint64_t>(c.largest());
    const auto even = static_cast<std::uint64_t>(c.fromEven);
    const auto odd = static_cast<std::uint64_t>(c.fromOdd);
    while (n_ < last) {
      if (!endsClearOfTop(ulps_ + largest)) return Taken::NeedsExactStep;
      ulps_ += (ulps_ & 1) ? odd : even;
      n_ += 1;
      if (ulps_ > aUlps_) return Taken::PassedA;
    }
    return Taken::Some;
  }

  const Binade binade_;
  const kn::Increments increments_ = kn::chosen().increments;
  const std::uint64_t baseBits_;
  std::uint64_t n_;
  std::uint64_t ulps_;           // s in ulps above 2^e
  const std::uint64_t aUlps_;    // a in ulps; UINT64_MAX where a lies above the binade
  const std::uint64_t highest_;  // the largest s after a step added at once
};

}  // namespace

RunPoint addTermsUpTo(RunPoint at, std::uint64_t limit, double a) {
  while (at.n < limit) {
    // A start above a takes the exact step that finishes, as the plain loop does;
    // the steps in a binade need a at or above s.
    if (at.s <= a && StepsInBinade::canTake(at)) {
      StepsInBinade steps(at, a);
      const bool passed = steps.to(std::min(limit, kLastAheadN));
      at = steps.where();
      if (passed || at.n == limit) return at;
    }
    at.n += 1;  // an exact step
    at.s = addTerm(at.s, at.n);
    if (at.s > a) return at;
  }
  return at;
}

}  // namespace series
