#include "series/engine/fast_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

#include "series/engine/class_walk.h"
#include "series/engine/pieces_ahead.h"
#include "series/engine/report_points.h"
#include "series/engine/step.h"
#include "series/engine/step_classes.h"
#include "series/engine/steps_in_binade.h"
#include "series/numbers/bits.h"
#include "series/numbers/checked.h"

// Why the fast run gives the plain loop's n and s.
//
// The plain loop (EveryStep with exactStepsUpTo) takes one exact step
// s = addTerm(s, n) after another (series/engine/step.h: 1/n rounded to 64 bits,
// the sum rounded to 64 bits, that to a double). The fast run reaches the same n
// and s at every report point and the same finishing n, taking most steps in
// bulk. In the order a reader needs them:
//
// Step 1: s is a whole number of ulps within a binade. For s in [2^e, 2^(e+1))
// the doubles are 2^e + k ulp, ulp = 2^(e-52), k < 2^52 (kBinadeUlps). A step
// adds 1/n > 0 and never takes s down; while s stays in its binade, a step adds
// a whole number of ulps. So the engine holds s as its ulps above 2^e and adds
// whole numbers (Binade).
//
// Step 2: the first rounding does not depend on s. 1/n is rounded to 64 bits
// before it meets s, so what the step adds is decided by n and, through the
// second rounding, by s.
//
// Step 3: only the tie of the second rounding sees the parity of s. In the
// binade of s the 64-bit values are the multiples of ulp / 2048, and s is one of
// them, so rounding s + 1/n to 64 bits rounds 1/n alone on that grid, as long as
// the sum stays below 2^(e+1): every step taken in bulk starts at least its
// largest increment plus kTopClearance ulps below the top; steps nearer the top
// are exact steps. The rounding to a double then adds a whole number of ulps
// decided by n alone, except where the 64-bit sum lies exactly halfway between
// two doubles: the tie goes to the even one, so the increment depends on the
// parity of s, and after such a step s is even. The step to n thus has a class,
// its increments from an even and from an odd s (StepClass).
//
// Step 4: a class never grows with n, so it is an interval of n. 1/n falls as n
// grows, and each rounding keeps the order, so the increments never grow; the n
// of one class follow each other. Inside a class every step but the first adds
// the increment of an even s (Step 3), so the s of a whole class is one
// multiplication: stretch() takes a class, or what of it lies before the next
// limit, in one go, and class_walk takes many whole classes. Where each class
// ends has a closed form for 1 <= e <= 63, proven in step_classes.cpp; in
// [1, 2) the end is searched with exact steps (Binade::lastOfClass).
//
// Step 5: the increments computed ahead of the sum are exact outside a margin
// around a half. Where classes are shorter than a few steps, the increment of
// each step is the nearest integer to R = 2^(52-e) / n unless R lies within
// 1/4096 of a half (Step 3 of step_classes.cpp, divided by 4096). The kernels
// compute R within kQuotientError for R <= kLargestRatio and call a step sure
// only when it lies more than that error inside the class (kSure,
// series/engine/bulk_kernels.h); an unsure step takes its class from the closed form,
// or is an exact step. So a block's sum is the sum of its steps' increments.
//
// Step 6: a report cannot change n or s. A report reads n and s and writes the
// boxes; nothing of it flows back into the sum. So the steps between two
// reports can be grouped in any way; which report points a view sees, and the
// search for the first failing one, are the reporter's (series/run/reporter.cpp).
// An advance says which points it passed and their s: on a stretch, the
// stretch's s at that n (Step 4); after whole classes walked, the last one's.
//
// Step 7: at n = 2^64 - 1 the run is frozen. The plain loop's extended n grows
// once more, to 2^64 (a power of two, exact), and stays there: 2^64 + 1 lies
// halfway between 2^64 and the next extended value, and the tie goes to 2^64's even
// significand. Every step from there adds 1/2^64 = 2^-64 exactly, at most half a
// 64-bit ulp of an s >= 1 (half of it in [1, 2), a tie that goes back to s, whose
// low 11 bits are zero), so s stays; and 2^64 is no report point (2^64 / 10^7 =
// 1 844 674 407 370.9551616), nor is any n after the last one below it. Nothing
// after n = 2^64 - 1 changes what a view sees (kLastN, series/engine/stepper.h).
//
// Step 8: on threads the same sums, worked out ahead. By Steps 3 and 4 a stretch
// of steps or of whole classes clear of the top adds ulps that depend on n, the
// binade and the parity of s alone, so a worker can sum it from the lowest s of
// each parity before the real s is known (stretch_sum.cpp, classes_sum.cpp). The
// run joins such a piece only where it stands at the piece's first n, in its
// binade, and the piece ends at or below a and one largest step below the top,
// within the limits an advance of its own would keep (Step 6); every other piece
// it takes itself as above (pieces_ahead.h).

namespace series {
namespace {

namespace rp = report_points;

// Speed only, none of these carries exactness: where classes are at least this
// long on average, taking them whole beats stepping (a class costs a division, a
// step in a block well under a nanosecond).
constexpr double kStretchWorthIt = 4;
// Classes walked in one advance, so that the reporter is asked again in time.
constexpr std::uint64_t kWalkAtMost = 65536;

class FastRun final : public Stepper {
 public:
  FastRun(double a, RunPoint from, int threads)
      : a_(a), n_(from.n), s_(from.s), binade_(0), threads_(threads) {}

  // From n_ to the next place where the run must look: a piece summed ahead,
  // by classes where they are long (Step 4), by steps elsewhere.
  Advance advance(const StepLimits& limits) override {
    REIHE_CHECK(n_ < limits.upTo);
    // Only a start can lie above a: its one step finishes, as in the plain loop.
    // Everything after this has a >= s, and so a in or above the binade of s.
    if (s_ > a_) return oneExactStep();
    if (n_ >= 1) enterBinadeOf(s_);
    if (const auto joined = joinAhead(limits)) return *joined;
    return n_ >= 1 && n_ >= stretchesFrom_ ? byClasses(limits) : bySteps(limits.upTo);
  }
  RunPoint at() const override { return {n_, s_}; }

 private:
  // The next piece summed ahead, where it joins; else aheadFrom_ is where the
  // next one begins, the end of this advance's own steps.
  std::optional<Advance> joinAhead(const StepLimits& limits);
  // After whole classes walked from n = before to n_: the last report point
  // passed, if any, with its s.
  Advance classesWalked(std::uint64_t before, RunPoint lastPassed) const;
  Advance byClasses(const StepLimits& limits);
  Advance bySteps(std::uint64_t upTo);
  // Exact steps up to n == limit or the finish; true when s passed a.
  bool exactSteps(std::uint64_t limit);
  Advance oneExactStep() {
    const std::uint64_t before = n_;
    const bool finished = exactSteps(n_ + 1);
    return Advance::ofSteps(before, {n_, s_}, finished);
  }
  // The same steps, their increments computed ahead of the sum (Step 5); may
  // stop short of limit after an exact step (near the binade's top).
  bool stepsAhead(std::uint64_t limit);
  // One stretch of equal increments, or its part before the finish or upTo.
  Advance stretch(std::uint64_t upTo);
  // Whole classes one after another up to n = lastN at most; false where the
  // next class must be taken by stretch().
  bool walk(std::uint64_t lastN, Advance& done);

  // The binade of s, with what depends on it alone.
  void enterBinadeOf(double s) {
    const int e = std::ilogb(s);
    if (e == binade_.exponent() && inBinade_) return;
    binade_ = Binade(e);
    inBinade_ = true;
    stretchesFrom_ = stretchesFrom(e);
    knownClassAt_ = 0;
  }

  const double a_;
  std::uint64_t n_;
  double s_;
  Binade binade_;
  bool inBinade_ = false;  // binade_ is that of s_ (entered once)
  std::uint64_t stretchesFrom_ = 0;
  // The class of the step to this n, when the last stretch found it.
  std::uint64_t knownClassAt_ = 0;
  StepClass knownClass_{};
  const int threads_;
  std::unique_ptr<PiecesAhead> ahead_;  // from kAheadFrom on, with threads
  std::uint64_t aheadFrom_ = kLastN;    // where the next piece begins
};

std::optional<Advance> FastRun::joinAhead(const StepLimits& limits) {
  aheadFrom_ = kLastN;
  if (threads_ < 2 || n_ < StepsInBinade::kAheadFrom) return std::nullopt;
  if (!ahead_) ahead_ = std::make_unique<PiecesAhead>(a_, RunPoint{n_, s_}, threads_);
  const std::uint64_t before = n_;
  const std::optional<JoinedPiece> joined = ahead_->join({n_, s_}, limits);
  if (!joined) {
    aheadFrom_ = ahead_->nextFrom({n_, s_});
    return std::nullopt;
  }
  n_ = joined->end.n;
  s_ = joined->end.s;
  knownClassAt_ = 0;
  if (!joined->ofClasses) return Advance::ofSteps(before, joined->end, false);
  return classesWalked(before, joined->lastPassed);
}

Advance FastRun::classesWalked(std::uint64_t before, RunPoint lastPassed) const {
  Advance done;
  done.end = {n_, s_};
  done.alongKnown = false;
  if (lastPassed.n != 0) {
    done.firstPoint = rp::countUpTo(before) + 1;
    done.lastPoint = rp::countUpTo(lastPassed.n);
    done.lastPassed = lastPassed;
  }
  return done;
}

Advance FastRun::byClasses(const StepLimits& limits) {
  Advance done;
  if (walk(std::min(limits.passUnseenUpTo, aheadFrom_), done)) return done;
  return stretch(std::min(limits.upTo, aheadFrom_));
}

Advance FastRun::bySteps(std::uint64_t upTo) {
  const std::uint64_t before = n_;
  // To the next report point (kLastN where none follows) or the next piece.
  std::uint64_t limit = std::min({upTo, rp::pointAfter(n_), aheadFrom_});
  if (n_ >= 1 && stretchesFrom_ > n_) limit = std::min(limit, stretchesFrom_);
  // From kAheadFrom on the increments are computed ahead of the sum, where the
  // kernels take the steps (Step 5).
  constexpr std::uint64_t kAheadFrom = StepsInBinade::kAheadFrom;
  if (n_ < kAheadFrom) limit = std::min(limit, kAheadFrom);
  const bool ahead = StepsInBinade::canTake(binade_.exponent(), {n_, s_});
  const bool finished =
      ahead ? stepsAhead(std::min(limit, StepsInBinade::lastN())) : exactSteps(limit);
  // The steps end at the next report point at the latest: s there is s_.
  return Advance::ofSteps(before, {n_, s_}, finished);
}

bool FastRun::exactSteps(std::uint64_t limit) {
  const RunPoint at = exactStepsUpTo({n_, s_}, limit, a_);
  n_ = at.n;
  s_ = at.s;
  return s_ > a_;
}

bool FastRun::stepsAhead(std::uint64_t limit) {
  StepsInBinade steps(binade_, {n_, s_}, a_);
  const bool passed = steps.byBlocks(limit);
  const RunPoint at = steps.where();
  n_ = at.n;
  s_ = at.s;
  // Short of the limit the next step must be exact.
  return passed || (n_ < limit && exactSteps(n_ + 1));
}

Advance FastRun::stretch(std::uint64_t upTo) {
  const Binade& b = binade_;
  const std::uint64_t first = n_ + 1;
  const StepClass c = knownClassAt_ == first ? knownClass_ : b.classOf(first);
  const std::uint64_t base = bitsOf(b.base());
  const std::uint64_t s0 = b.ulpsOf(s_);  // s in ulps above 2^e
  // After a halfway step s is even, and every later step of the stretch adds the
  // increment of an even s (Step 3).
  const std::uint64_t firstInc = c.incrementFrom(s0);
  const std::uint64_t inc = static_cast<std::uint64_t>(c.fromEven);
  const auto largest = static_cast<std::uint64_t>(c.largest());
  if (!endsClearOfTop(s0 + largest)) return oneExactStep();  // near the top: across (Step 3)
  std::uint64_t cap = upTo;
  if (inc > 0) {
    const std::uint64_t room = kHighestClearUlps - largest;  // highest start of a step
    const std::uint64_t steps = s0 + firstInc > room ? 1 : 2 + (room - s0 - firstInc) / inc;
    if (steps < cap - n_) cap = n_ + steps;
  }
  std::uint64_t last = b.lastOfClass(first, c, cap, knownClass_);
  knownClassAt_ = last < cap ? last + 1 : 0;

  // s after the step to n, for n in first..last.
  const SAlong s{base, first, s0 + firstInc, inc};
  bool finished = false;
  // a >= s here, on the same grid; UINT64_MAX where a lies above the binade.
  if (const std::uint64_t aUlps = b.boundInUlps(a_); aUlps != UINT64_MAX) {
    std::uint64_t finishN = 0;
    if (s0 + firstInc > aUlps) {
      finishN = first;
    } else if (inc > 0) {
      finishN = first + (aUlps - s0 - firstInc) / inc + 1;
    }
    if (finishN != 0 && finishN <= last) {
      last = finishN;
      finished = true;
      knownClassAt_ = 0;
    }
  }
  Advance taken;
  taken.finished = finished;
  taken.firstPoint = rp::countUpTo(n_) + 1;
  taken.lastPoint = rp::countUpTo(last);
  taken.along = s;
  n_ = last;
  s_ = s(last);
  taken.end = {n_, s_};
  return taken;
}

bool FastRun::walk(std::uint64_t lastN, Advance& done) {
  const Binade& b = binade_;
  if (b.exponent() < 2 || !b.hasClosedForm()) return false;  // the kernels' condition
  const std::uint64_t before = n_;
  const std::uint64_t base = bitsOf(b.base());
  const WalkLimits limits{std::min(kLastN - 1, lastN), b.boundInUlps(a_), rp::pointAfter(n_),
                          kWalkAtMost};
  if (limits.lastN <= n_) return false;
  const StepClass c = knownClassAt_ == n_ + 1 ? knownClass_ : b.classOf(n_ + 1);
  WalkPosition at{n_, b.ulpsOf(s_), ClassPlace::of(c)};
  PassedPoint passed;
  if (walkClasses(b, at, limits, passed) == 0) return false;
  n_ = at.n;
  s_ = fromBits(base + at.ulps);
  knownClassAt_ = n_ + 1;
  knownClass_ = at.next.stepClass();
  done = classesWalked(before, {passed.n, passed.n != 0 ? fromBits(base + passed.ulps) : 0.0});
  return true;
}

}  // namespace

std::uint64_t stretchesFrom(int e) {
  // A class lasts about n^2 * ulp steps.
  return static_cast<std::uint64_t>(
      std::sqrt(kStretchWorthIt * std::ldexp(1.0, kFractionBits - e)));
}

std::unique_ptr<Stepper> fastRun(double a, RunPoint from, int threads) {
  return std::make_unique<FastRun>(a, from, threads);
}

}  // namespace series
