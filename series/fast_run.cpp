#include "series/fast_run.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "series/bits.h"
#include "series/bulk_kernels.h"
#include "series/class_walk.h"
#include "series/report.h"
#include "series/report_points.h"
#include "series/step.h"
#include "series/step_classes.h"

namespace series {
namespace {

namespace rp = report_points;

constexpr std::uint64_t kLastN = UINT64_MAX;  // 2^64 - 1; one step more and n stops

// Where classes are at least this long on average, taking them whole beats
// stepping (a class costs a division, a step in a block well under a nanosecond).
constexpr double kStretchWorthIt = 4;
// From here on the increments are computed ahead of the sum, a block at a time.
constexpr std::uint64_t kAheadFrom = 8192;
// Classes walked in one go before the view is asked whether to refresh.
constexpr std::uint64_t kWalkAtMost = 65536;
// s never falls, so over a range of report points ln n + (a - s) is at most
// ln(last n) + (a - first s). Ranges that stay this far below the overflow are
// passed in one test; the margin covers the rounding of those double
// operations many times over, and ranges that come nearer are decided by the
// exact estimates.
constexpr double kOverflowMargin = 1e-3;

// The first n from which stretches in the binade of 2^e are long enough: a class
// lasts about n^2 * ulp steps.
std::uint64_t stretchesFrom(int e) {
  return static_cast<std::uint64_t>(std::sqrt(kStretchWorthIt * std::ldexp(1.0, 52 - e)));
}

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

  // Literal steps up to n == limit or the finish; true when s passed a.
  bool plainSteps(std::uint64_t limit);
  // The same steps, their increments computed ahead of the sum; may stop short
  // of limit where s leaves its binade.
  bool stepsAhead(std::uint64_t limit);
  // One stretch of equal increments, its report points, its finish.
  template <class Report>
  bool stretch(Report&& onPoints);
  // Whole classes one after another while no report is to be shown; false
  // where the next class must be taken by stretch().
  bool walk(Next& next);
  // The largest n up to which report points can be passed over from here
  // without one whose estimate might overflow.
  std::uint64_t lastPassableN() const;

  // Report points first..last (by number) with s(n) from `sAt`.
  template <class SAt>
  Next reportPoints(std::uint64_t first, std::uint64_t last, const SAt& sAt);
  template <class SAt>
  Next passOver(std::uint64_t first, std::uint64_t last, const SAt& sAt);
  template <class SAt>
  std::uint64_t firstOverflow(std::uint64_t first, std::uint64_t last, const SAt& sAt) const;
  // Writes and dispatches the report at n; Stopped when "Stop" came with it.
  Next show(std::uint64_t n, double s);
  // Before a report that will fail, writes the report before it in full, as a
  // run that writes every report leaves the boxes.
  Next showPointBeforeFailure(std::uint64_t n, double s);
  void write(std::uint64_t n, double s);
  RunOutcome finish(std::uint64_t n, double s);

  // The binade of s, with what depends on it alone.
  void enterBinadeOf(double s) {
    const int e = std::ilogb(s);
    if (e == binade_.exponent() && top_ != 0) return;
    binade_ = Binade(e);
    top_ = 2 * binade_.base();
    stretchesFrom_ = stretchesFrom(e);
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
    const std::uint64_t before = n_;
    bool finished;
    Next next = Next::Go;
    if (n_ >= 1) enterBinadeOf(s_);
    if (n_ >= 1 && n_ >= stretchesFrom_) {
      finished = false;
      if (!walk(next)) {
        finished = stretch([&](std::uint64_t first, std::uint64_t last, auto sAt) {
          next = reportPoints(first, last, sAt);
        });
      }
    } else {
      std::uint64_t limit = rp::pointAfter(n_);  // kLastN where no point follows
      if (n_ >= 1 && stretchesFrom_ > n_ && stretchesFrom_ < limit) limit = stretchesFrom_;
      // The kernels' quotients are exact enough for ratios up to kLargestRatio.
      const bool ahead =
          n_ >= kAheadFrom && std::ldexp(1.0, 52 - binade_.exponent()) <=
                                  kernels::kLargestRatio * static_cast<double>(n_ + 1);
      if (n_ < kAheadFrom && kAheadFrom < limit) limit = kAheadFrom;
      finished = ahead ? stepsAhead(limit) : plainSteps(limit);
      const std::uint64_t first = rp::countUpTo(before) + 1, last = rp::countUpTo(n_);
      if (first <= last) next = reportPoints(first, last, [this](std::uint64_t) { return s_; });
    }
    // The finish test follows the report of the same step: a stop pressed during
    // the report of the finishing n still lets that step finish.
    if (next == Next::Stopped && !(finished && shownN_ == n_)) return RunOutcome::Stopped;
    if (finished) return finish(n_, s_);
    // The step to 2^64 adds 2^-64, less than half an ulp of any s >= 1.
    if (n_ == kLastN) frozen_ = true;
  }
  // Nothing can change any more: leave the last report point in the boxes.
  if (lastPoint_.n > 0 && lastPoint_.n != shownN_ &&
      show(lastPoint_.n, lastPoint_.s) == Next::Stopped) {
    return RunOutcome::Stopped;
  }
  ShowFrozen(s_, view_);
  return RunOutcome::Frozen;
}

bool FastRun::plainSteps(std::uint64_t limit) {
  std::uint64_t n = n_;
  double s = s_;
  bool finished = false;
  while (n < limit) {
    n += 1;
    s = addTerm(s, n);
    if (s > a_) {
      finished = true;
      break;
    }
  }
  n_ = n;
  s_ = s;
  return finished;
}

bool FastRun::stepsAhead(std::uint64_t limit) {
  // In ulps of s the step to n adds the nearest integer to 2^(52-e) / n wherever
  // the kernels call it sure (series/bulk_kernels.h). Blocks whose steps are all
  // sure, and whose sum stays clear of the binade's top and of a, are added in
  // one go; in the others the unsure steps are taken literally.
  constexpr int kBatch = 64;  // blocks summed per call
  const int e = std::ilogb(s_);
  const Binade binade(e);
  const std::uint64_t baseBits = bitsOf(binade.base());
  const double ulpsPerUnit = std::ldexp(1.0, 52 - e);
  const std::uint64_t aUlps = a_ < 2 * binade.base() ? bitsOf(a_) - baseBits : UINT64_MAX;
  std::uint64_t ulps = bitsOf(s_) - baseBits;
  std::uint64_t n = n_;
  // Every step of a range starts below the s it ends with, and adds less.
  const auto clearOfTop = [](std::uint64_t after) { return after + kTopClearance <= kBinadeUlps; };
  // Steps n + 1 .. n + count one by one; true where the run leaves the binade or
  // passes a there, with n_ and s_ set.
  const kernels::Increments increments = kernels::chosen().increments;
  alignas(64) std::uint64_t incs[kernels::kBlock];
  bool finished = false;
  const auto stepOneByOne = [&](int count) {
    increments(static_cast<double>(n + 1), ulpsPerUnit, count, incs);
    for (int i = 0; i < count; ++i) {
      std::uint64_t inc = incs[i];
      if (inc == kernels::kUnsure && binade.hasClosedForm()) {
        // The class by its closed form, and from it the step from this s.
        const StepClass c = binade.classByFormula(n + 1 + i);
        inc = static_cast<std::uint64_t>((ulps & 1) ? c.fromOdd : c.fromEven);
        if (!clearOfTop(ulps + static_cast<std::uint64_t>(c.largest()))) inc = kernels::kUnsure;
      }
      if (inc == kernels::kUnsure || !clearOfTop(ulps + inc)) {
        const double s = addTerm(fromBits(baseBits + ulps), n + 1 + i);
        if (std::ilogb(s) != e) {
          n_ = n + 1 + i;
          s_ = s;
          finished = s > a_;
          return true;
        }
        ulps = bitsOf(s) - baseBits;
      } else {
        ulps += inc;
      }
      if (ulps > aUlps) {
        n_ = n + 1 + i;
        s_ = fromBits(baseBits + ulps);
        finished = true;
        return true;
      }
    }
    n += count;
    return false;
  };
  const kernels::BlockSums blockSums = kernels::chosen().blockSums;
  alignas(64) std::uint64_t sums[kBatch];
  while (n < limit) {
    const std::uint64_t rest = limit - n;
    if (rest < kernels::kBlock) {
      if (stepOneByOne(static_cast<int>(rest))) return finished;
      break;
    }
    const int blocks =
        rest / kernels::kBlock < kBatch ? static_cast<int>(rest / kernels::kBlock) : kBatch;
    blockSums(static_cast<double>(n + 1), ulpsPerUnit, blocks, sums);
    for (int b = 0; b < blocks; ++b) {
      // An unsure block's flag makes `after` fail both tests.
      const std::uint64_t after = ulps + sums[b];
      if (!clearOfTop(after) || after > aUlps) {
        if (stepOneByOne(kernels::kBlock)) return finished;
      } else {
        ulps = after;
        n += kernels::kBlock;
      }
    }
  }
  n_ = n;
  s_ = fromBits(baseBits + ulps);
  return false;
}

template <class Report>
bool FastRun::stretch(Report&& onPoints) {
  const Binade& b = binade_;
  const std::uint64_t first = n_ + 1;
  const StepClass c = knownClassAt_ == first ? knownClass_ : b.classOf(first);
  const std::uint64_t base = bitsOf(b.base());
  const std::uint64_t s0 = bitsOf(s_) - base;  // s in ulps above 2^e
  // After a halfway step s is even, and every later step of the stretch adds the
  // increment of an even s.
  const std::uint64_t firstInc = static_cast<std::uint64_t>((s0 & 1) ? c.fromOdd : c.fromEven);
  const std::uint64_t inc = static_cast<std::uint64_t>(c.fromEven);
  // Stay clear of the binade's top, where the extended grid coarsens.
  const std::uint64_t clear = static_cast<std::uint64_t>(c.largest()) + kTopClearance;
  if (s0 + clear > kBinadeUlps) {  // cross the edge with a literal step
    const bool finished = plainSteps(first);
    const std::uint64_t k = rp::countUpTo(n_);
    if (k > rp::countUpTo(n_ - 1)) onPoints(k, k, [this](std::uint64_t) { return s_; });
    return finished;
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
  const auto ulpsAt = [=](std::uint64_t n) { return s0 + firstInc + inc * (n - first); };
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
  const std::uint64_t firstPoint = rp::countUpTo(n_) + 1, lastPoint = rp::countUpTo(last);
  if (firstPoint <= lastPoint) {
    onPoints(firstPoint, lastPoint, [&](std::uint64_t n) { return fromBits(base + ulpsAt(n)); });
  }
  n_ = last;
  s_ = fromBits(base + ulpsAt(last));
  return finished;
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
    if (view_.refreshDue()) next = show(lastPoint_.n, lastPoint_.s);
  }
  return true;
}

std::uint64_t FastRun::lastPassableN() const {
  // The test of firstOverflow() solved for n: ln n + (a - s) below the limit.
  const double room = kOverflowingExponentAbout - kOverflowMargin - (a_ - s_);
  if (room <= 0) return 0;
  if (room >= 45) return UINT64_MAX;  // beyond ln 2^64
  const double n = std::exp(room) * (1 - 1e-12);
  return n >= 0x1p64 ? UINT64_MAX : static_cast<std::uint64_t>(n);
}

template <class SAt>
FastRun::Next FastRun::reportPoints(std::uint64_t first, std::uint64_t last, const SAt& sAt) {
  if (seesEvery_) {
    for (std::uint64_t k = first; k <= last; ++k) {
      const std::uint64_t n = rp::point(k);
      if (show(n, sAt(n)) == Next::Stopped) return Next::Stopped;
    }
    return Next::Go;
  }
  // A point the view asks for (the command line's --stop-at) is always shown.
  const std::uint64_t wanted = view_.reportWantedAt();
  if (wanted <= rp::point(last)) {
    const std::uint64_t k = rp::firstAtOrAfter(wanted);
    if (k >= first) {
      if (k > first && passOver(first, k - 1, sAt) == Next::Stopped) return Next::Stopped;
      const std::uint64_t n = rp::point(k);
      if (show(n, sAt(n)) == Next::Stopped) return Next::Stopped;
      return k < last ? passOver(k + 1, last, sAt) : Next::Go;
    }
  }
  return passOver(first, last, sAt);
}

template <class SAt>
FastRun::Next FastRun::passOver(std::uint64_t first, std::uint64_t last, const SAt& sAt) {
  if (const std::uint64_t k = firstOverflow(first, last, sAt)) {
    const std::uint64_t n = rp::point(k);
    if (k > first) {
      const std::uint64_t before = rp::point(k - 1);
      lastPoint_ = {before, sAt(before)};
    }
    return show(n, sAt(n));  // throws EOverflow, unless "Stop" came first
  }
  const std::uint64_t n = rp::point(last);
  lastPoint_ = {n, sAt(n)};
  return view_.refreshDue() ? show(lastPoint_.n, lastPoint_.s) : Next::Go;
}

// The first report point in first..last whose estimate overflows, 0 if none.
// Ranges whose estimate stays clearly below the limit are passed in one test; only
// those that come near it are split.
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
    if (!overflowsAt(last)) return 0;
    std::uint64_t lo = first, hi = last;  // the answer lies in lo..hi
    while (lo < hi) {
      const std::uint64_t mid = lo + (hi - lo) / 2;
      if (overflowsAt(mid)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }
  const std::uint64_t mid = first + (last - first) / 2;
  if (const std::uint64_t k = firstOverflow(first, mid, sAt)) return k;
  return firstOverflow(mid + 1, last, sAt);
}

FastRun::Next FastRun::show(std::uint64_t n, double s) {
  if (showPointBeforeFailure(n, s) == Next::Stopped) return Next::Stopped;
  write(n, s);
  return stop_ ? Next::Stopped : Next::Go;
}

FastRun::Next FastRun::showPointBeforeFailure(std::uint64_t n, double s) {
  if (lastPoint_.n > 0 && lastPoint_.n < n && lastPoint_.n != shownN_ &&
      estimateOverflows(a_, n, s)) {
    write(lastPoint_.n, lastPoint_.s);
    if (stop_) return Next::Stopped;
  }
  return Next::Go;
}

void FastRun::write(std::uint64_t n, double s) {
  shownN_ = 0;  // a failing report writes only En and Es
  ShowProgress(run_, {n, s}, view_);
  shownN_ = n;
  lastPoint_ = {n, s};
}

RunOutcome FastRun::finish(std::uint64_t n, double s) {
  if (showPointBeforeFailure(n, s) == Next::Stopped) return RunOutcome::Stopped;
  ShowFinish(run_, {n, s}, view_);
  return RunOutcome::Finished;
}

}  // namespace

RunOutcome runFast(double a, int startSeconds, RunView& view, const bool& stopRequested,
                   RunPoint from) {
  return FastRun(a, startSeconds, view, stopRequested, from).run();
}

}  // namespace series
