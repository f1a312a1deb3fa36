#pragma once
// One run of "Rechne": read a, add 1/n until s exceeds a, report along the way.

#include "series/run_view.h"

namespace series {

enum class RunOutcome { Rejected, Finished, Stopped };

// The report points: every 10^6 terms below 10^7, every 10^7 from there on.
inline constexpr long double kSmallReportStep = 1e6L;
inline constexpr long double kLargeReportStep = 1e7L;
inline constexpr long double kLargeStepsFrom = 1e7L;

// The report point after n, for n a report point or zero.
inline long double nextReportPoint(long double n) {
  return n + (n < kLargeStepsFrom ? kSmallReportStep : kLargeReportStep);
}

// Runs to the end inside the call. `stopRequested` is cleared at the start and
// tested before every step; it can only become true while the view dispatches
// events. EOverflow from a report leaves the run.
RunOutcome runSeries(RunView& view, bool& stopRequested);

}  // namespace series
