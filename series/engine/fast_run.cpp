#include "series/engine/fast_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "series/engine/bisection.h"
#include "series/engine/bulk_kernels.h"
#include "series/engine/class_walk.h"
#include "series/engine/report_points.h"
#include "series/engine/step.h"
#include "series/engine/step_classes.h"
#include "series/numbers/bits.h"
#include "series/run/report.h"

// Why the fast run gives the plain loop's n and s.
//
// The plain loop (runPlainSteps) takes one exact step s = addTerm(s, n) after
// another (series/engine/step.h: 1/n rounded to 64 bits, the sum rounded to 64 bits,
// that to a double) and shows a report at every report point. The fast run
// reaches the same n and s at every report point it shows and the same finishing
// n, taking most steps in bulk. In the order a reader needs them:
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
// Step 6: passing over report points in bulk cannot change n or s. A report
// reads n and s and writes the boxes; nothing of it flows back into the sum. So
// the steps between two reports can be grouped in any way, and a report point
// passed over is only a point whose boxes nobody sees: for a view that sees
// every report (seesEveryReport) each is shown; otherwise the one it asks for
// (reportWantedAt), the ones refreshDue() asks for, the last one, and a failing
// one with the one before it. The s at a point inside a stretch is the
// stretch's s at that n (Step 4).
//
// Step 7: the first overflowing report is found exactly. A report fails where
// its estimate, exp(ln n + (a - s)) in extended precision, overflows. Over a
// range of points s never falls and ln n grows, so ln(last n) + (a - first s)
// bounds the exponent of every point of the range; where that bound, computed in
// doubles, stays kOverflowMargin below the overflow, no point of the range can
// fail. Other ranges are halved until a point is decided by the exact test
// (estimateOverflows); where s stands still the exponent grows with n and the
// first failing point is a bisection. The report before a failing one is shown
// first, as a run that shows every report leaves it in the boxes.
//
// Step 8: at n = 2^64 - 1 the run is frozen: the next step would add 2^-64,
// less than half an ulp of any s >= 1, and the extended n stops growing.

namespace series {
namespace {

namespace rp = report_points;

constexpr std::uint64_t kLastN = UINT64_MAX;  // 2^64 - 1 (Step 8)

// Speed only, none of these carries exactness: where classes are at least this
// long on average, taking them whole beats stepping (a class costs a division, a
// step in a block well under a nanosecond).
constexpr double kStretchWorthIt = 4;
// From here on the increments are computed ahead of the sum, where the kernels'
// ratio condition holds (Step 5; tested at run time).
constexpr std::uint64_t kAheadFrom = 8192;
// Classes walked in one go before the view is asked whether to refresh.
constexpr std::uint64_t kWalkAtMost = 65536;

// The margin of Step 7. The bound is a double sum of a logarithm below 45, a
// difference a - s with |a| < 2^31 and s < 64, and their sum near 11356: each
// rounded once, and log within a few ulps, far less than 2^-20 in all.
constexpr double kOverflowMargin = 1e-3;
static_assert(kOverflowMargin > 0x1p-20, "the margin must cover the bound's roundings");
// ln 2^64 = 44.36: an exponent room beyond this passes every n.
constexpr double kBeyondLnOf2To64 = 45;
// exp() of the double room is good to a few ulps; this much lower is safely below.
constexpr double kBelowExp = 1 - 1e-12;

// The first n from which stretches in the binade of 2^e are long enough: a class
// lasts about n^2 * ulp steps.
std::uint64_t stretchesFrom(const Binade& b) {
  return static_cast<std::uint64_t>(std::sqrt(kStretchWorthIt * b.ulpsPerUnit()));
}

// s along a stretch: after the step to n it is base + ulps + inc (n - from), as
// bits of doubles (Step 4); inc = 0 for an s that stands.
struct Line {
  std::uint64_t base;
  std::uint64_t from;
  std::uint64_t ulps;
  std::uint64_t inc;
  double operator()(std::uint64_t n) const { return fromBits(base + ulps + inc * (n - from)); }
  static Line constant(double s) { return {bitsOf(s), 0, 0, 0}; }
};

// Steps inside one binade up to a limit, their increments computed ahead of the
// sum (Step 5): blocks whose steps are all sure, and whose sum stays clear of the
// binade's top and of a, are added in one go; in the other blocks each step is
// taken by its increment, its class from the closed form where it is unsure, or
// as an exact step.
class StepsAhead {
 public:
  StepsAhead(const Binade& b, double a, RunPoint from)
      : binade_(b),
        baseBits_(bitsOf(b.base())),
        aUlps_(a < 2 * b.base() ? bitsOf(a) - baseBits_ : UINT64_MAX),
        n_(from.n),
        ulps_(bitsOf(from.s) - baseBits_) {}

  // Up to n == limit, or to the first step that leaves the binade or passes a.
  void to(std::uint64_t limit) {
    alignas(64) std::uint64_t sums[kBatch];
    while (n_ < limit && left_.n == 0) {
      const std::uint64_t blocks = (limit - n_) / kernels::kBlock;
      if (blocks == 0) {
        oneByOne(static_cast<int>(limit - n_));
        return;
      }
      const int count = static_cast<int>(std::min<std::uint64_t>(blocks, kBatch));
      blockSums_(static_cast<double>(n_ + 1), binade_.ulpsPerUnit(), count, sums);
      for (int b = 0; b < count && left_.n == 0; ++b) {
        // An unsure block's flag makes `after` fail both tests.
        const std::uint64_t after = ulps_ + sums[b];
        if (clearOfTop(after) && after <= aUlps_) {
          ulps_ = after;
          n_ += kernels::kBlock;
        } else {
          oneByOne(kernels::kBlock);
        }
      }
    }
  }

  // Where the steps ended.
  RunPoint where() const {
    return left_.n != 0 ? left_ : RunPoint{n_, fromBits(baseBits_ + ulps_)};
  }

 private:
  static constexpr int kBatch = 64;  // blocks summed per call of the kernel

  // Every step of a range starts below the s it ends with, and adds less.
  static bool clearOfTop(std::uint64_t after) { return after + kTopClearance <= kBinadeUlps; }

  // The steps to n_ + 1 .. n_ + count, one at a time, until one leaves the
  // binade or passes a.
  void oneByOne(int count) {
    alignas(64) std::uint64_t incs[kernels::kBlock];
    increments_(static_cast<double>(n_ + 1), binade_.ulpsPerUnit(), count, incs);
    for (int i = 0; i < count; ++i) {
      const std::uint64_t n = n_ + 1;
      const std::uint64_t inc = sureIncrement(incs[i], n);
      if (inc == kernels::kUnsure) {
        const double s = addTerm(fromBits(baseBits_ + ulps_), n);  // an exact step
        if (std::ilogb(s) != binade_.exponent()) {
          left_ = {n, s};
          return;
        }
        ulps_ = bitsOf(s) - baseBits_;
      } else {
        ulps_ += inc;
      }
      n_ = n;
      if (ulps_ > aUlps_) {
        left_ = {n, fromBits(baseBits_ + ulps_)};
        return;
      }
    }
  }

  // The kernel's increment of the step to n from this s, its class from the
  // closed form where the kernel is unsure; kUnsure where the step must be exact.
  std::uint64_t sureIncrement(std::uint64_t inc, std::uint64_t n) const {
    if (inc == kernels::kUnsure && binade_.hasClosedForm()) {
      const StepClass c = binade_.classByFormula(n);
      if (!clearOfTop(ulps_ + static_cast<std::uint64_t>(c.largest()))) return kernels::kUnsure;
      inc = static_cast<std::uint64_t>((ulps_ & 1) ? c.fromOdd : c.fromEven);
    }
    return inc == kernels::kUnsure || !clearOfTop(ulps_ + inc) ? kernels::kUnsure : inc;
  }

  const Binade& binade_;
  const kernels::BlockSums blockSums_ = kernels::chosen().blockSums;
  const kernels::Increments increments_ = kernels::chosen().increments;
  const std::uint64_t baseBits_;
  const std::uint64_t aUlps_;  // a in ulps of the binade; UINT64_MAX where a lies above it
  std::uint64_t n_;
  std::uint64_t ulps_;
  RunPoint left_;  // the step that left the binade or passed a; n == 0 for none
};

class FastRun {
 public:
  FastRun(double a, int startSeconds, RunView& view, const bool& stop, RunPoint from)
      : run_{a, startSeconds},
        a_(a),
        view_(view),
        stop_(stop),
        seesEvery_(view.seesEveryReport()),
        n_(from.n),
        s_(from.s),
        binade_(0) {}

  RunOutcome run();

 private:
  enum class Next { Go, Stopped };
  // What one advance of the run did: whether s passed a, and whether "Stop" came
  // with a report on the way.
  struct Advance {
    bool finished = false;
    Next next = Next::Go;
  };
  // A stretch taken: how far it went, and the report points it passed.
  struct Stretch {
    bool finished;
    std::uint64_t firstPoint;  // report points by number; none where first > last
    std::uint64_t lastPoint;
    Line s;
  };

  // From n_ to the next place where the run must look: by classes where they
  // are long (Step 4), by steps elsewhere.
  Advance advance();
  Advance byClasses();
  Advance bySteps();
  // Exact steps up to n == limit or the finish; true when s passed a.
  bool exactSteps(std::uint64_t limit);
  // The same steps, their increments computed ahead of the sum (Step 5); may
  // stop short of limit where s leaves its binade.
  bool stepsAhead(std::uint64_t limit);
  // One stretch of equal increments, or its part before the finish.
  Stretch stretch();
  // Whole classes one after another while no report is to be shown; false
  // where the next class must be taken by stretch().
  bool walk(Next& next);
  // The largest n up to which report points can be passed over from here
  // without one whose estimate might overflow.
  std::uint64_t lastPassableN() const;
  RunOutcome endFrozen();

  // The run has reached report points first..last (by number), s(n) from `sAt`:
  // each is shown or passed over as the view wants (Step 6).
  template <class SAt>
  Next reachPoints(std::uint64_t first, std::uint64_t last, const SAt& sAt);
  template <class SAt>
  Next passOver(std::uint64_t first, std::uint64_t last, const SAt& sAt);
  template <class SAt>
  std::uint64_t firstOverflow(std::uint64_t first, std::uint64_t last, const SAt& sAt) const;
  // Shows the report at n; Stopped when "Stop" came with it.
  Next showReport(std::uint64_t n, double s);
  // Before a report that will fail, shows the last point passed over, as a run
  // that shows every report leaves the boxes.
  Next showLastBeforeFailing(std::uint64_t n, double s);
  void writeReport(std::uint64_t n, double s);
  RunOutcome finish(std::uint64_t n, double s);

  // The binade of s, with what depends on it alone.
  void enterBinadeOf(double s) {
    const int e = std::ilogb(s);
    if (e == binade_.exponent() && top_ != 0) return;
    binade_ = Binade(e);
    top_ = 2 * binade_.base();
    stretchesFrom_ = stretchesFrom(binade_);
    knownClassAt_ = 0;
  }

  const RunSetting run_;
  const double a_;
  RunView& view_;
  const bool& stop_;
  const bool seesEvery_;
  std::uint64_t n_;
  bool frozen_ = false;
  double s_;
  Binade binade_;
  double top_ = 0;  // 2^(e+1)
  std::uint64_t stretchesFrom_ = 0;
  // The class of the step to this n, when the last stretch found it.
  std::uint64_t knownClassAt_ = 0;
  StepClass knownClass_{};
  RunPoint lastPoint_;        // the last report point passed, shown or not
  std::uint64_t shownN_ = 0;  // the n whose report the boxes show, 0 for none
};

RunOutcome FastRun::run() {
  if (stop_) return RunOutcome::Stopped;
  while (!frozen_) {
    const Advance step = advance();
    // The finish test follows the report of the same step: a stop pressed during
    // the report of the finishing n still lets that step finish.
    if (step.next == Next::Stopped && !(step.finished && shownN_ == n_)) {
      return RunOutcome::Stopped;
    }
    if (step.finished) return finish(n_, s_);
    if (n_ == kLastN) frozen_ = true;  // Step 8
  }
  return endFrozen();
}

FastRun::Advance FastRun::advance() {
  if (n_ >= 1) enterBinadeOf(s_);
  return n_ >= 1 && n_ >= stretchesFrom_ ? byClasses() : bySteps();
}

FastRun::Advance FastRun::byClasses() {
  Advance done;
  if (walk(done.next)) return done;
  const Stretch taken = stretch();
  done.finished = taken.finished;
  if (taken.firstPoint <= taken.lastPoint) {
    done.next = reachPoints(taken.firstPoint, taken.lastPoint, taken.s);
  }
  return done;
}

FastRun::Advance FastRun::bySteps() {
  const std::uint64_t before = n_;
  std::uint64_t limit = rp::pointAfter(n_);  // kLastN where no point follows
  if (n_ >= 1 && stretchesFrom_ > n_) limit = std::min(limit, stretchesFrom_);
  if (n_ < kAheadFrom) limit = std::min(limit, kAheadFrom);
  // The kernels' quotients are exact enough for ratios up to kLargestRatio.
  const bool ahead = n_ >= kAheadFrom &&
                     binade_.ulpsPerUnit() <= kernels::kLargestRatio * static_cast<double>(n_ + 1);
  Advance done;
  done.finished = ahead ? stepsAhead(limit) : exactSteps(limit);
  // The steps end at the next report point at the latest: s there is s_.
  const std::uint64_t first = rp::countUpTo(before) + 1, last = rp::countUpTo(n_);
  if (first <= last) done.next = reachPoints(first, last, Line::constant(s_));
  return done;
}

RunOutcome FastRun::endFrozen() {
  // Nothing can change any more: leave the last report point in the boxes.
  if (lastPoint_.n > 0 && lastPoint_.n != shownN_ &&
      showReport(lastPoint_.n, lastPoint_.s) == Next::Stopped) {
    return RunOutcome::Stopped;
  }
  ShowFrozen(s_, view_);
  return RunOutcome::Frozen;
}

bool FastRun::exactSteps(std::uint64_t limit) {
  const RunPoint at = exactStepsUpTo({n_, s_}, limit, a_);
  n_ = at.n;
  s_ = at.s;
  return s_ > a_;
}

bool FastRun::stepsAhead(std::uint64_t limit) {
  StepsAhead steps(binade_, a_, {n_, s_});
  steps.to(limit);
  const RunPoint at = steps.where();
  n_ = at.n;
  s_ = at.s;
  return s_ > a_;
}

FastRun::Stretch FastRun::stretch() {
  const Binade& b = binade_;
  const std::uint64_t first = n_ + 1;
  const StepClass c = knownClassAt_ == first ? knownClass_ : b.classOf(first);
  const std::uint64_t base = bitsOf(b.base());
  const std::uint64_t s0 = bitsOf(s_) - base;  // s in ulps above 2^e
  // After a halfway step s is even, and every later step of the stretch adds the
  // increment of an even s (Step 3).
  const std::uint64_t firstInc = static_cast<std::uint64_t>((s0 & 1) ? c.fromOdd : c.fromEven);
  const std::uint64_t inc = static_cast<std::uint64_t>(c.fromEven);
  const std::uint64_t clear = static_cast<std::uint64_t>(c.largest()) + kTopClearance;
  if (s0 + clear > kBinadeUlps) {  // near the top: one exact step across (Step 3)
    const bool finished = exactSteps(first);
    const std::uint64_t k = rp::countUpTo(n_);
    const bool onPoint = k > rp::countUpTo(n_ - 1);
    return {finished, onPoint ? k : 1, onPoint ? k : 0, Line::constant(s_)};
  }
  std::uint64_t cap = kLastN;
  if (inc > 0) {
    const std::uint64_t room = kBinadeUlps - clear;  // highest start of a step
    const std::uint64_t steps = s0 + firstInc > room ? 1 : 2 + (room - s0 - firstInc) / inc;
    if (steps < cap - n_) cap = n_ + steps;
  }
  std::uint64_t last = b.lastOfClass(first, c, cap, knownClass_);
  knownClassAt_ = last < cap ? last + 1 : 0;

  // s after the step to n, for n in first..last.
  const Line s{base, first, s0 + firstInc, inc};
  bool finished = false;
  if (a_ < top_) {
    const std::uint64_t aUlps = bitsOf(a_) - base;  // a >= s here, on the same grid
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
  const Stretch taken{finished, rp::countUpTo(n_) + 1, rp::countUpTo(last), s};
  n_ = last;
  s_ = s(last);
  return taken;
}

bool FastRun::walk(Next& next) {
  const Binade& b = binade_;
  if (b.exponent() < 2 || !b.hasClosedForm()) return false;  // the kernels' condition
  const std::uint64_t nextPoint = rp::pointAfter(n_);
  const std::uint64_t base = bitsOf(b.base());
  WalkLimits limits{kLastN - 1, a_ < top_ ? bitsOf(a_) - base : UINT64_MAX, nextPoint, kWalkAtMost};
  if (seesEvery_) {  // every report is shown: walk up to the next one
    if (nextPoint != UINT64_MAX) limits.lastN = nextPoint - 1;
  } else {
    // A point the view asks for (the command line's --stop-at) is always shown.
    const std::uint64_t wanted = view_.reportWantedAt();
    if (wanted <= rp::point(rp::kLast)) {
      const std::uint64_t p = rp::point(rp::firstAtOrAfter(wanted));
      if (p > n_) limits.lastN = std::min(limits.lastN, p - 1);
    }
    limits.lastN = std::min(limits.lastN, lastPassableN());
  }
  if (limits.lastN <= n_) return false;
  const StepClass c = knownClassAt_ == n_ + 1 ? knownClass_ : b.classOf(n_ + 1);
  WalkPosition at{n_, bitsOf(s_) - base, ClassPlace::of(c)};
  PassedPoint passed;
  if (walkClasses(b, at, limits, passed) == 0) return false;
  n_ = at.n;
  s_ = fromBits(base + at.ulps);
  knownClassAt_ = n_ + 1;
  knownClass_ = at.next.stepClass();
  if (passed.n != 0) {
    lastPoint_ = {passed.n, fromBits(base + passed.ulps)};
    if (view_.refreshDue()) next = showReport(lastPoint_.n, lastPoint_.s);
  }
  return true;
}

std::uint64_t FastRun::lastPassableN() const {
  // The test of firstOverflow() solved for n: ln n + (a - s) below the limit.
  const double room = kOverflowingExponentAbout - kOverflowMargin - (a_ - s_);
  if (room <= 0) return 0;
  if (room >= kBeyondLnOf2To64) return UINT64_MAX;
  const double n = std::exp(room) * kBelowExp;
  return n >= 0x1p64 ? UINT64_MAX : static_cast<std::uint64_t>(n);
}

template <class SAt>
FastRun::Next FastRun::reachPoints(std::uint64_t first, std::uint64_t last, const SAt& sAt) {
  if (seesEvery_) {
    for (std::uint64_t k = first; k <= last; ++k) {
      const std::uint64_t n = rp::point(k);
      if (showReport(n, sAt(n)) == Next::Stopped) return Next::Stopped;
    }
    return Next::Go;
  }
  // The points the view asks for (the command line's --stop-at) are always
  // shown; the view may ask for the next one after each.
  while (first <= last) {
    const std::uint64_t wanted = view_.reportWantedAt();
    const std::uint64_t k = wanted <= rp::point(last) ? rp::firstAtOrAfter(wanted) : 0;
    if (k < first) return passOver(first, last, sAt);
    if (k > first && passOver(first, k - 1, sAt) == Next::Stopped) return Next::Stopped;
    const std::uint64_t n = rp::point(k);
    if (showReport(n, sAt(n)) == Next::Stopped) return Next::Stopped;
    first = k + 1;
  }
  return Next::Go;
}

template <class SAt>
FastRun::Next FastRun::passOver(std::uint64_t first, std::uint64_t last, const SAt& sAt) {
  if (const std::uint64_t k = firstOverflow(first, last, sAt)) {
    const std::uint64_t n = rp::point(k);
    if (k > first) {
      const std::uint64_t before = rp::point(k - 1);
      lastPoint_ = {before, sAt(before)};
    }
    return showReport(n, sAt(n));  // throws EOverflow, unless "Stop" came first
  }
  const std::uint64_t n = rp::point(last);
  lastPoint_ = {n, sAt(n)};
  return view_.refreshDue() ? showReport(lastPoint_.n, lastPoint_.s) : Next::Go;
}

// The first report point in first..last whose estimate overflows, 0 if none
// (Step 7).
template <class SAt>
std::uint64_t FastRun::firstOverflow(std::uint64_t first, std::uint64_t last,
                                     const SAt& sAt) const {
  const auto overflowsAt = [&](std::uint64_t k) {
    const std::uint64_t n = rp::point(k);
    return estimateOverflows(a_, n, sAt(n));
  };
  const std::uint64_t nFirst = rp::point(first), nLast = rp::point(last);
  const double sFirst = sAt(nFirst);
  const double bound = std::log(static_cast<double>(nLast)) + (a_ - sFirst);
  if (bound < kOverflowingExponentAbout - kOverflowMargin) return 0;
  if (first == last) return overflowsAt(first) ? first : 0;
  if (sAt(nLast) == sFirst) {
    // s stands still: the estimate grows with n, the first overflow is a bisection.
    return overflowsAt(last) ? firstWhere(first, last, overflowsAt) : 0;
  }
  const std::uint64_t mid = first + (last - first) / 2;
  if (const std::uint64_t k = firstOverflow(first, mid, sAt)) return k;
  return firstOverflow(mid + 1, last, sAt);
}

FastRun::Next FastRun::showReport(std::uint64_t n, double s) {
  if (showLastBeforeFailing(n, s) == Next::Stopped) return Next::Stopped;
  writeReport(n, s);
  return stop_ ? Next::Stopped : Next::Go;
}

FastRun::Next FastRun::showLastBeforeFailing(std::uint64_t n, double s) {
  if (lastPoint_.n > 0 && lastPoint_.n < n && lastPoint_.n != shownN_ &&
      estimateOverflows(a_, n, s)) {
    writeReport(lastPoint_.n, lastPoint_.s);
    if (stop_) return Next::Stopped;
  }
  return Next::Go;
}

void FastRun::writeReport(std::uint64_t n, double s) {
  shownN_ = 0;  // a failing report writes only En and Es
  ShowProgress(run_, {n, s}, view_);
  shownN_ = n;
  lastPoint_ = {n, s};
}

RunOutcome FastRun::finish(std::uint64_t n, double s) {
  if (showLastBeforeFailing(n, s) == Next::Stopped) return RunOutcome::Stopped;
  ShowFinish(run_, {n, s}, view_);
  return RunOutcome::Finished;
}

}  // namespace

RunOutcome runFast(double a, int startSeconds, RunView& view, const bool& stopRequested,
                   RunPoint from) {
  return FastRun(a, startSeconds, view, stopRequested, from).run();
}

}  // namespace series
