#include "series/run/reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "series/engine/bisection.h"
#include "series/engine/report_points.h"

// Why a view sees the reports of the plain loop, whatever the stepper.
//
// The plain loop shows a report at every report point (report_points.h). A
// report cannot change n or s: it reads them and writes the boxes; nothing of it
// flows back into the sum. So the steps between two reports can be grouped in
// any way (that is the steppers' freedom), and a report point passed over is
// only a point whose boxes nobody sees:
//
// 1. A view that sees every report (seesEveryReport) is shown each: no advance
//    goes past the next report point.
// 2. Any other view is shown the points it asks for (reportWantedAt; no advance
//    goes past the next of them), the ones refreshDue() asks for, the last one,
//    and a failing one with the one before it. The s at a point passed is the
//    advance's s there (Advance::along), or, after whole classes walked, known
//    at the last point passed only: such advances go no further than the n up to
//    which no report can fail (lastPassableN), so no other point is needed.
// 3. The first overflowing report is found exactly. A report fails where its
//    estimate, exp(ln n + (a - s)) in extended precision, overflows. Over a
//    range of points s never falls and ln n grows, so ln(last n) + (a - first s)
//    bounds the exponent of every point of the range; where that bound, computed
//    in doubles, stays kOverflowMargin below the overflow, no point of the range
//    can fail. Other ranges are halved until a point is decided by the exact
//    test (estimateOverflows); where s stands still the exponent grows with n and
//    the first failing point is a bisection. The report before a failing one is
//    shown first, as a run that shows every report leaves it in the boxes.
// 4. "Stop" can only come with a report, so testing it after each report is
//    testing it before every step; a stop that comes with the report of the
//    finishing n still lets that step finish, as in the plain loop.

namespace series {
namespace {

namespace rp = report_points;

// The margin of 10^-3. The bound is a double sum of a logarithm below 45 and a
// difference a - s; it decides only near 11356, where a < 11 400 and s < 64. The
// difference and the sum are each rounded once there, at most 2^-39 each, and
// log is within a few ulps of 45, 2^-47 each: far less than 2^-20 in all.
constexpr double kOverflowMargin = 1e-3;
static_assert(kOverflowMargin > 0x1p-20, "the margin must cover the bound's roundings");
// ln 2^64 = 44.36: an exponent room beyond this passes every n.
constexpr double kBeyondLnOf2To64 = 45;
// exp() of the double room is good to a few ulps; this much lower is safely below.
constexpr double kBelowExp = 1 - 1e-12;

class Reporter {
 public:
  Reporter(const RunSetting& run, RunView& view, const bool& stop)
      : run_(run), view_(view), stop_(stop), seesEvery_(view.seesEveryReport()) {}

  RunEnd run(Stepper& stepper);

 private:
  enum class Next { Go, Stopped };

  StepLimits limitsFrom(RunPoint at) const;
  // The largest n up to which report points can be passed over from s without
  // one whose estimate might overflow.
  std::uint64_t lastPassableN(double s) const;
  // The report points an advance passed: each is shown or passed over as the
  // view wants.
  Next reach(const Advance& step);
  Next reachPoints(std::uint64_t first, std::uint64_t last, const SAlong& sAt);
  Next passOver(std::uint64_t first, std::uint64_t last, const SAlong& sAt);
  std::uint64_t firstOverflow(std::uint64_t first, std::uint64_t last, const SAlong& sAt) const;
  // Shows the report at n; Stopped when "Stop" came with it.
  Next showReport(RunPoint at);
  // Before a report that will fail, shows the last point passed over, as a run
  // that shows every report leaves the boxes.
  Next showLastBeforeFailing(RunPoint at);
  void writeReport(RunPoint at);
  RunEnd finish(RunPoint at);
  RunEnd endFrozen(RunPoint at);
  RunEnd stopped() const { return {RunOutcome::Stopped, lastPoint_}; }

  const RunSetting run_;
  RunView& view_;
  const bool& stop_;
  const bool seesEvery_;
  RunPoint lastPoint_;        // the last report point passed, shown or not
  std::uint64_t shownN_ = 0;  // the n whose report the boxes show, 0 for none
};

RunEnd Reporter::run(Stepper& stepper) {
  if (stop_) return stopped();
  for (;;) {
    const RunPoint at = stepper.at();
    if (at.n == kLastN) return endFrozen(at);
    const Advance step = stepper.advance(limitsFrom(at));
    if (reach(step) == Next::Stopped && !(step.finished && shownN_ == step.end.n)) {
      return stopped();
    }
    if (step.finished) return finish(step.end);
  }
}

StepLimits Reporter::limitsFrom(RunPoint at) const {
  if (seesEvery_) {
    const std::uint64_t next = rp::pointAfter(at.n);  // kLastN where none follows
    return {next, next - 1};
  }
  StepLimits limits{kLastN, kLastN};
  // A point the view asks for (the command line's --stop-at) is always shown.
  const std::uint64_t wanted = view_.reportWantedAt();
  if (wanted <= rp::point(rp::kLast)) {
    const std::uint64_t p = rp::point(rp::firstAtOrAfter(wanted));
    if (p > at.n) limits.upTo = p;
  }
  limits.passUnseenUpTo = std::min(limits.upTo - 1, lastPassableN(at.s));
  return limits;
}

std::uint64_t Reporter::lastPassableN(double s) const {
  // The test of firstOverflow() solved for n: ln n + (a - s) below the limit.
  const double room = kOverflowingExponentAbout - kOverflowMargin - (run_.a - s);
  if (room <= 0) return 0;
  if (room >= kBeyondLnOf2To64) return UINT64_MAX;
  const double n = std::exp(room) * kBelowExp;
  return n >= 0x1p64 ? UINT64_MAX : static_cast<std::uint64_t>(n);
}

Reporter::Next Reporter::reach(const Advance& step) {
  if (!step.passedPoints()) return Next::Go;
  if (!step.alongKnown) {  // whole classes walked, below any failing report (2)
    lastPoint_ = step.lastPassed;
    return view_.refreshDue() ? showReport(lastPoint_) : Next::Go;
  }
  return reachPoints(step.firstPoint, step.lastPoint, step.along);
}

Reporter::Next Reporter::reachPoints(std::uint64_t first, std::uint64_t last, const SAlong& sAt) {
  if (seesEvery_) {
    for (std::uint64_t k = first; k <= last; ++k) {
      const std::uint64_t n = rp::point(k);
      if (showReport({n, sAt(n)}) == Next::Stopped) return Next::Stopped;
    }
    return Next::Go;
  }
  // The points the view asks for are always shown; the view may ask for the
  // next one after each.
  while (first <= last) {
    const std::uint64_t wanted = view_.reportWantedAt();
    const std::uint64_t k = wanted <= rp::point(last) ? rp::firstAtOrAfter(wanted) : 0;
    if (k < first) return passOver(first, last, sAt);
    if (k > first && passOver(first, k - 1, sAt) == Next::Stopped) return Next::Stopped;
    const std::uint64_t n = rp::point(k);
    if (showReport({n, sAt(n)}) == Next::Stopped) return Next::Stopped;
    first = k + 1;
  }
  return Next::Go;
}

Reporter::Next Reporter::passOver(std::uint64_t first, std::uint64_t last, const SAlong& sAt) {
  if (const std::uint64_t k = firstOverflow(first, last, sAt)) {
    const std::uint64_t n = rp::point(k);
    if (k > first) {
      const std::uint64_t before = rp::point(k - 1);
      lastPoint_ = {before, sAt(before)};
    }
    return showReport({n, sAt(n)});  // throws EOverflow, unless "Stop" came first
  }
  const std::uint64_t n = rp::point(last);
  lastPoint_ = {n, sAt(n)};
  return view_.refreshDue() ? showReport(lastPoint_) : Next::Go;
}

// The first report point in first..last whose estimate overflows, 0 if none (3).
std::uint64_t Reporter::firstOverflow(std::uint64_t first, std::uint64_t last,
                                      const SAlong& sAt) const {
  const auto overflowsAt = [&](std::uint64_t k) {
    const std::uint64_t n = rp::point(k);
    return estimateOverflows(run_.a, n, sAt(n));
  };
  const std::uint64_t nFirst = rp::point(first), nLast = rp::point(last);
  const double sFirst = sAt(nFirst);
  const double bound = std::log(static_cast<double>(nLast)) + (run_.a - sFirst);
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

Reporter::Next Reporter::showReport(RunPoint at) {
  if (showLastBeforeFailing(at) == Next::Stopped) return Next::Stopped;
  writeReport(at);
  return stop_ ? Next::Stopped : Next::Go;
}

Reporter::Next Reporter::showLastBeforeFailing(RunPoint at) {
  if (lastPoint_.n > 0 && lastPoint_.n < at.n && lastPoint_.n != shownN_ &&
      estimateOverflows(run_.a, at.n, at.s)) {
    writeReport(lastPoint_);
    if (stop_) return Next::Stopped;
  }
  return Next::Go;
}

void Reporter::writeReport(RunPoint at) {
  shownN_ = 0;  // a failing report writes only En and Es
  ShowProgress(run_, at, view_);
  shownN_ = at.n;
  lastPoint_ = at;
}

RunEnd Reporter::finish(RunPoint at) {
  if (showLastBeforeFailing(at) == Next::Stopped) return stopped();
  ShowFinish(run_, at, view_);
  return {RunOutcome::Finished, at};
}

RunEnd Reporter::endFrozen(RunPoint at) {
  // Nothing can change any more: leave the last report point in the boxes.
  if (lastPoint_.n > 0 && lastPoint_.n != shownN_ && showReport(lastPoint_) == Next::Stopped) {
    return stopped();
  }
  ShowFrozen(at.s, view_);
  return {RunOutcome::Frozen, at};
}

}  // namespace

RunEnd reportRun(Stepper& stepper, const RunSetting& run, RunView& view,
                 const bool& stopRequested) {
  return Reporter(run, view, stopRequested).run(stepper);
}

}  // namespace series
