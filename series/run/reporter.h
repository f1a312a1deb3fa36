#pragma once
// What a view sees of a run: which report points are shown, which passed over
// unseen, and the first one whose estimate overflows. The same for every
// stepper (series/engine/stepper.h).

#include "series/engine/stepper.h"
#include "series/run/report.h"
#include "series/run/run_end.h"
#include "series/run/run_view.h"

namespace series {

// Runs `stepper` to its end with its reports in `view`: to the finish, to n =
// 2^64 - 1 (frozen), or to a report during which `stopRequested` became true.
// EOverflow from a report leaves the run.
RunEnd reportRun(Stepper& stepper, const RunSetting& run, RunView& view, const bool& stopRequested);

}  // namespace series
