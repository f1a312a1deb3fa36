#pragma once
// How a run gets from one point to the next, apart from anything shown on the
// way: a stepper takes the steps, the reporter (series/run/reporter.h) decides
// what of them a view sees. Three steppers: every exact step (the reference),
// every term at the machine's pace, and the fast run in stretches.

#include <cstdint>

#include "series/engine/report_points.h"
#include "series/engine/run_point.h"
#include "series/numbers/bits.h"

namespace series {

// s along a stretch of steps that all add the same ulps: after the step to n it
// is base + ulps + inc (n - from), as bits of doubles; inc = 0 for an s that stands.
struct SAlong {
  std::uint64_t base;
  std::uint64_t from;
  std::uint64_t ulps;
  std::uint64_t inc;
  double operator()(std::uint64_t n) const { return fromBits(base + ulps + inc * (n - from)); }
  static SAlong constant(double s) { return {bitsOf(s), 0, 0, 0}; }
};

// How far an advance may go.
struct StepLimits {
  // No step beyond n = upTo.
  std::uint64_t upTo;
  // Report points up to this n may be passed with only the last one's s known;
  // past it every report point passed has its s on the advance's line.
  std::uint64_t passUnseenUpTo;
};

// What one advance did.
struct Advance {
  RunPoint end;           // where its steps ended
  bool finished = false;  // s passed a with the step to end.n
  // The report points passed, by number (report_points.h), first..last; none
  // where first > last. Their s: on `along`, or, where `alongKnown` is false
  // (whole classes walked up to StepLimits::passUnseenUpTo), only at the last
  // point, `lastPassed`.
  std::uint64_t firstPoint = 1;
  std::uint64_t lastPoint = 0;
  bool alongKnown = true;
  SAlong along{};
  RunPoint lastPassed;

  bool passedPoints() const { return firstPoint <= lastPoint; }

  // An advance from n = `before` to `end` that ended at or before the next report
  // point: s at a point passed is end's.
  static Advance ofSteps(std::uint64_t before, RunPoint end, bool finished) {
    Advance done;
    done.end = end;
    done.finished = finished;
    done.firstPoint = report_points::countUpTo(before) + 1;
    done.lastPoint = report_points::countUpTo(end.n);
    done.along = SAlong::constant(end.s);
    return done;
  }
};

// The largest n a run reaches: the next step, to the extended n = 2^64, where n
// stops growing, adds 2^-64 and changes no s >= 1 (fast_run.cpp, Step 7).
inline constexpr std::uint64_t kLastN = UINT64_MAX;

class Stepper {
 public:
  virtual ~Stepper() = default;
  // Takes steps from where the run stands (never from kLastN), within the limits:
  // to limits.upTo, to the first step whose s exceeds a, or short of upTo where
  // the stepper's stretch ends. Takes at least one step.
  virtual Advance advance(const StepLimits& limits) = 0;
  virtual RunPoint at() const = 0;
};

// A stepper that takes every step, one after another, with `steps(from, limit, a)`
// (exactStepsUpTo or addTermsUpTo): it stops at every report point.
class EveryStep final : public Stepper {
 public:
  using Steps = RunPoint (*)(RunPoint from, std::uint64_t limit, double a);
  EveryStep(Steps steps, double a, RunPoint from) : steps_(steps), a_(a), at_(from) {}

  Advance advance(const StepLimits& limits) override;
  RunPoint at() const override { return at_; }

 private:
  Steps steps_;
  double a_;
  RunPoint at_;
};

// The steps to n = `to` (or to the finish before it) with any stepper; where the
// run stands then.
RunPoint advanceTo(Stepper& stepper, std::uint64_t to);

}  // namespace series
