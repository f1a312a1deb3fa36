#include "series/fast_run.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "series/bits.h"
#include "series/report.h"
#include "series/report_points.h"
#include "series/step.h"
#include "series/step_classes.h"

namespace series {
namespace {

namespace ri = report_index;

constexpr std::uint64_t kLastN = UINT64_MAX;  // 2^64 - 1; one step more and n stops
constexpr std::uint64_t kMantissaSpan = std::uint64_t{1} << 52;  // ulps in a binade

// Where stretches are at least this long on average, jumping over them beats
// stepping (a stretch costs a few exact steps at its boundary).
constexpr double kStretchWorthIt = 128;
// From here on the increments are computed ahead of the sum, a block at a time.
constexpr std::uint64_t kAheadFrom = 65536;
constexpr int kAheadBlock = 256;

// The first n from which stretches in the binade of 2^e are long enough: a class
// lasts about n^2 * ulp steps.
std::uint64_t stretchesFrom(int e) {
  return static_cast<std::uint64_t>(std::sqrt(kStretchWorthIt * std::ldexp(1.0, 52 - e)));
}

class FastRun {
 public:
  FastRun(double a, int startSeconds, RunView& view, const bool& stop, SeriesState from)
      : a_(a),
        view_(view),
        stop_(stop),
        seesEvery_(view.seesEveryReport()),
        n_(from.n),
        s_(from.s),
        binade_(0) {
    run_.a = a;
    run_.startSeconds = startSeconds;
  }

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

  double a_;
  RunView& view_;
  const bool& stop_;
  const bool seesEvery_;
  RunState run_{};
  std::uint64_t n_;
  bool frozen_ = false;
  double s_;
  Binade binade_;
  double top_ = 0;  // 2^(e+1)
  std::uint64_t stretchesFrom_ = 0;
  // The class of the step to this n, when the last stretch found it.
  std::uint64_t knownClassAt_ = 0;
  StepClass knownClass_{};
  struct Point {
    std::uint64_t n = 0;
    double s = 0;
  };
  Point lastPoint_;           // the last report point passed, shown or not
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
      finished = stretch([&](std::uint64_t first, std::uint64_t last, auto sAt) {
        next = reportPoints(first, last, sAt);
      });
    } else {
      const std::uint64_t nextPoint = ri::point(ri::countUpTo(n_) + 1);
      std::uint64_t limit = n_ < ri::point(ri::kLast) ? nextPoint : kLastN;
      if (n_ >= 1 && stretchesFrom_ > n_ && stretchesFrom_ < limit) limit = stretchesFrom_;
      finished = n_ >= kAheadFrom ? stepsAhead(limit) : plainSteps(limit);
      const std::uint64_t first = ri::countUpTo(before) + 1, last = ri::countUpTo(n_);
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
  // In ulps of s, the step to n adds r = 2^(52-e) / n rounded: the extended sum
  // lies on a grid of ulp/2048, so the increment is the nearest integer to r
  // unless the exact r lies within 1/4096 of a half (where the tie or the grid
  // decides). The double quotient is within r * 2^-52 <= 2^-16 of the exact r
  // here; steps whose quotient falls within 3e-4 of a half are taken literally.
  constexpr double kSure = 0.5 - 3e-4;
  constexpr double kRound = 0x1p52;  // adding it rounds a smaller value to an integer
  constexpr std::uint64_t kLiteral = UINT64_MAX;
  const int e = std::ilogb(s_);
  const double base = std::ldexp(1.0, e);
  const std::uint64_t baseBits = bitsOf(base);
  const double ulpsPerUnit = std::ldexp(1.0, 52 - e);
  const std::uint64_t aUlps = a_ < 2 * base ? bitsOf(a_) - baseBits : UINT64_MAX;
  std::uint64_t ulps = bitsOf(s_) - baseBits;
  std::uint64_t n = n_;
  alignas(64) std::uint64_t incs[kAheadBlock];
  while (n < limit) {
    const double first = static_cast<double>(n + 1);
    for (int i = 0; i < kAheadBlock; ++i) {  // independent of the sum: vectorizes
      const double r = ulpsPerUnit / (first + i);
      const double rounded = r + kRound;
      const bool sure = std::fabs(r - (rounded - kRound)) < kSure;
      incs[i] = sure ? bitsOf(rounded) - bitsOf(kRound) : kLiteral;
    }
    const int count = limit - n < kAheadBlock ? static_cast<int>(limit - n) : kAheadBlock;
    for (int i = 0; i < count; ++i) {
      const std::uint64_t inc = incs[i];
      // Near the top of the binade the grid of the extended sum coarsens.
      if (inc == kLiteral || ulps + inc + 2 > kMantissaSpan) {
        const double s = addTerm(fromBits(baseBits + ulps), n + 1 + i);
        if (std::ilogb(s) != e) {
          n_ = n + 1 + i;
          s_ = s;
          return s > a_;
        }
        ulps = bitsOf(s) - baseBits;
      } else {
        ulps += inc;
      }
      if (ulps > aUlps) {
        n_ = n + 1 + i;
        s_ = fromBits(baseBits + ulps);
        return true;
      }
    }
    n += count;
  }
  n_ = n;
  s_ = fromBits(baseBits + ulps);
  return false;
}

template <class Report>
bool FastRun::stretch(Report&& onPoints) {
  const Binade& b = binade_;
  const std::uint64_t first = n_ + 1;
  const StepClass c = knownClassAt_ == first ? knownClass_ : b.classAt(first);
  const std::uint64_t base = bitsOf(b.base());
  const std::uint64_t s0 = bitsOf(s_) - base;  // s in ulps above 2^e
  // After a halfway step s is even, and every later step of the stretch adds the
  // increment of an even s.
  const std::uint64_t firstInc = static_cast<std::uint64_t>((s0 & 1) ? c.fromOdd : c.fromEven);
  const std::uint64_t inc = static_cast<std::uint64_t>(c.fromEven);
  // Stay clear of the binade's top, where the extended grid coarsens: every step
  // of the stretch starts at least largest() + 2 ulps below it.
  const std::uint64_t clear = static_cast<std::uint64_t>(c.largest()) + 2;
  if (s0 + clear > kMantissaSpan) {  // cross the edge with a literal step
    const bool finished = plainSteps(first);
    const std::uint64_t k = ri::countUpTo(n_);
    if (k > ri::countUpTo(n_ - 1)) onPoints(k, k, [this](std::uint64_t) { return s_; });
    return finished;
  }
  std::uint64_t cap = kLastN;
  if (inc > 0) {
    const std::uint64_t room = kMantissaSpan - clear;  // highest start of a step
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
  const std::uint64_t firstPoint = ri::countUpTo(n_) + 1, lastPoint = ri::countUpTo(last);
  if (firstPoint <= lastPoint) {
    onPoints(firstPoint, lastPoint, [&](std::uint64_t n) { return fromBits(base + ulpsAt(n)); });
  }
  n_ = last;
  s_ = fromBits(base + ulpsAt(last));
  return finished;
}

template <class SAt>
FastRun::Next FastRun::reportPoints(std::uint64_t first, std::uint64_t last, const SAt& sAt) {
  if (seesEvery_) {
    for (std::uint64_t k = first; k <= last; ++k) {
      const std::uint64_t n = ri::point(k);
      if (show(n, sAt(n)) == Next::Stopped) return Next::Stopped;
    }
    return Next::Go;
  }
  // A point the view asks for (the command line's --stop-at) is always shown.
  const std::uint64_t wanted = view_.reportWantedAt();
  if (wanted <= ri::point(last)) {
    const std::uint64_t k = wanted <= 1 ? 1 : ri::countUpTo(wanted - 1) + 1;
    if (k >= first) {
      if (k > first && passOver(first, k - 1, sAt) == Next::Stopped) return Next::Stopped;
      const std::uint64_t n = ri::point(k);
      if (show(n, sAt(n)) == Next::Stopped) return Next::Stopped;
      return k < last ? passOver(k + 1, last, sAt) : Next::Go;
    }
  }
  return passOver(first, last, sAt);
}

template <class SAt>
FastRun::Next FastRun::passOver(std::uint64_t first, std::uint64_t last, const SAt& sAt) {
  if (const std::uint64_t k = firstOverflow(first, last, sAt)) {
    const std::uint64_t n = ri::point(k);
    if (k > first) {
      const std::uint64_t before = ri::point(k - 1);
      lastPoint_ = {before, sAt(before)};
    }
    return show(n, sAt(n));  // throws EOverflow, unless "Stop" came first
  }
  const std::uint64_t n = ri::point(last);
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
    const std::uint64_t n = ri::point(k);
    return estimateOverflows(a_, n, sAt(n));
  };
  const std::uint64_t nFirst = ri::point(first), nLast = ri::point(last);
  const double sFirst = sAt(nFirst);
  // s never falls, so ln n + (a - s) over the range is at most about this. The
  // margin covers the rounding of these double operations many times over: a range
  // that comes near the limit is decided by the exact estimates below.
  constexpr double kMargin = 1e-3;
  const double bound = std::log(static_cast<double>(nLast)) + (a_ - sFirst);
  if (bound < kOverflowingExponentAbout - kMargin) return 0;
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
  run_.n = n;
  run_.s = s;
  shownN_ = 0;  // a failing report writes only En and Es
  ShowProgress(run_, view_);
  shownN_ = n;
  lastPoint_ = {n, s};
}

RunOutcome FastRun::finish(std::uint64_t n, double s) {
  if (showPointBeforeFailure(n, s) == Next::Stopped) return RunOutcome::Stopped;
  run_.n = n;
  run_.s = s;
  ShowFinish(run_, view_);
  return RunOutcome::Finished;
}

}  // namespace

RunOutcome runFast(double a, int startSeconds, RunView& view, const bool& stopRequested,
                   SeriesState from) {
  return FastRun(a, startSeconds, view, stopRequested, from).run();
}

}  // namespace series
