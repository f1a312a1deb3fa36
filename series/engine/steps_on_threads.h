#pragma once
// Every term added in order, as EveryStep with addTermsUpTo takes them, with the
// stretches between report points summed ahead on worker threads
// (series/engine/stretch_sum.h) and joined in order: the same n and s at every
// report point, whatever the number of threads.

#include <memory>

#include "series/engine/run_point.h"
#include "series/engine/stepper.h"

namespace series {

// `threads` >= 2 worker threads (the caller's thread only joins); from `from` as
// EveryStep would go.
std::unique_ptr<Stepper> everyStepOnThreads(double a, RunPoint from, int threads);

}  // namespace series
