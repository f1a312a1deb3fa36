#pragma once
// One run of "Rechne": read a, add 1/n until s exceeds a, report along the way.

#include "series/run_view.h"

namespace series {

enum class RunOutcome { Rejected, Finished, Stopped };

// Runs to the end inside the call. `stopRequested` is cleared at the start and
// tested before every step; it can only become true while the view dispatches
// events. EOverflow from a report leaves the run.
RunOutcome runSeries(RunView& view, bool& stopRequested);

// The loop of a run whose bound is known: the tests use it with bounds that no
// input text gives (a double whose finishing n is a report point).
RunOutcome runWithBound(double a, long double startSeconds, RunView& view,
                        const bool& stopRequested);

}  // namespace series
