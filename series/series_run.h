#pragma once
// One run of "Rechne": read a, add 1/n until s exceeds a, report along the way.

#include <cstdint>

#include "series/run_view.h"

namespace series {

enum class RunOutcome {
  Rejected,
  Finished,
  Stopped,
  // n reached 2^64, where the extended n stops growing; s >= 1 no longer grows by
  // 1/2^64 either: nothing can change any more, only Stop ends the run.
  Frozen,
};

// A point on the way of a run: n terms added, sum s.
struct SeriesState {
  std::uint64_t n = 0;
  double s = 0;  // at least 1 once n is
};

// Runs to the end inside the call. `stopRequested` is cleared at the start and
// tested before every step; it can only become true while the view dispatches
// events. EOverflow from a report leaves the run. Computes in stretches (runFast).
RunOutcome runSeries(RunView& view, bool& stopRequested);

// The loop as defined, one step at a time: the reference the fast run is held to.
// Starts from `from`; the tests also give bounds that no input text gives (a double
// whose finishing n is a report point).
RunOutcome runPlainSteps(double a, int startSeconds, RunView& view,
                         const bool& stopRequested, SeriesState from = {});

}  // namespace series
