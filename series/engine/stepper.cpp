#include "series/engine/stepper.h"

#include <algorithm>

#include "series/numbers/checked.h"

namespace series {

Advance EveryStep::advance(const StepLimits& limits) {
  REIHE_CHECK(at_.n < limits.upTo);
  const std::uint64_t before = at_.n;
  at_ = steps_(at_, std::min(limits.upTo, report_points::pointAfter(at_.n)), a_);
  return Advance::ofSteps(before, at_, at_.s > a_);
}

RunPoint advanceTo(Stepper& stepper, std::uint64_t to) {
  RunPoint at = stepper.at();
  while (at.n < to) {
    const Advance step = stepper.advance({to, to});
    at = step.end;
    if (step.finished) break;
  }
  return at;
}

}  // namespace series
