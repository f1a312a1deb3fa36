#pragma once
// The run computed in stretches: the same n, s and texts at every report point
// and the same finishing n as the plain step loop, without taking the steps of
// a stretch one by one.

#include "series/run/run_view.h"
#include "series/run/series_run.h"

namespace series {

// Runs from `from` (a state the plain loop passes through, or any other with
// s >= 1 for the tests) as runPlainSteps would, and ends with RunOutcome::Frozen
// where the defined loop would spin for ever: at n = 2^64, the extended n stops
// growing and no report point comes again.
RunOutcome runFast(double a, int startSeconds, RunView& view, const bool& stopRequested,
                   RunPoint from = {});

}  // namespace series
