#include "series/engine/sampled_run.h"

#include <cmath>

#include "series/engine/fast_run.h"
#include "series/engine/step.h"
#include "series/engine/step_classes.h"
#include "series/numbers/bits.h"

namespace series {

std::vector<RunPoint> pointsOfRun(const std::vector<std::uint64_t>& at, double a) {
  // One run through every n asked for, each reached by the fast run's advances;
  // the advance to an n is the steps after the one before it.
  const auto run = fastRun(a);
  std::vector<RunPoint> points;
  for (const std::uint64_t n : at) {
    const RunPoint p = advanceTo(*run, n);
    if (p.n < n) break;  // finished (or frozen) before n
    points.push_back(p);
    if (p.s > a) break;
  }
  return points;
}

std::optional<RunPoint> finishOfRun(double a) {
  const auto run = fastRun(a);
  const RunPoint end = advanceTo(*run, kLastN);
  if (end.s > a) return end;
  return std::nullopt;
}

RunPoint stallOfRun() {
  // s stops in the binade it has at the end. There, after the class of 1 ulp,
  // the steps add half an ulp at most: the tie goes to the even neighbour, so an
  // odd s takes one more ulp, an even one none (step_classes.h).
  const auto run = fastRun(kNeverReached);
  const Binade binade(std::ilogb(advanceTo(*run, kLastN).s));
  const std::uint64_t endOfOneUlp = binade.endOfClass({1, 1});
  const RunPoint there = pointsOfRun({endOfOneUlp}).at(0);
  if ((bitsOf(there.s) & 1) == 0) return there;
  return {there.n + 1, addTerm(there.s, there.n + 1)};
}

}  // namespace series
