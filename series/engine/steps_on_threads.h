#pragma once
// Every term added in order, as EveryStep with addTermsUpTo takes them, with the
// stretches between report points summed ahead on worker threads
// (series/engine/stretch_sum.h) and joined in order: the same n and s at every
// report point, whatever the number of threads.

#include <memory>

#include "series/engine/run_point.h"
#include "series/engine/stepper.h"
#include "series/engine/stretch_pool.h"

namespace series {

// From `from` as EveryStep would go: with `threads` >= 2 worker threads (the
// caller's thread only joins), with 1 (or less) EveryStep with addTermsUpTo
// itself, every term on the caller's thread.
std::unique_ptr<Stepper> everyStepOnThreads(double a, RunPoint from, int threads);
// The same with the stretches summed in the pool `makePool` makes at the first
// report point (the page's: workers of its own).
std::unique_ptr<Stepper> everyStepOnPool(double a, RunPoint from, StretchPoolMaker makePool);

}  // namespace series
