#pragma once
// The run computed in stretches: the same n and s at every report point and
// the same finishing n as the plain step loop, without taking the steps of a
// stretch one by one.

#include <cstdint>
#include <memory>

#include "series/engine/run_point.h"
#include "series/engine/stepper.h"

namespace series {

// A stepper from `from` (a state the plain loop passes through, or any other
// with s >= 1 for the tests) with the plain loop's points. From s above a, as in
// the plain loop, the first step is the last. With `threads` >= 2 its long parts
// are summed ahead on that many worker threads (series/engine/pieces_ahead.h);
// the points are the same for any number.
std::unique_ptr<Stepper> fastRun(double a, RunPoint from = {}, int threads = 1);

// The first n from which the fast run takes whole classes in the binade 2^e
// (before it, steps in blocks). Speed only.
std::uint64_t stretchesFrom(int e);

}  // namespace series
