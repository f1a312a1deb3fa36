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
  // 1/2^64 either: nothing can change any more. The run ends with a message that
  // says so (the defined loop would spin for ever).
  Frozen,
};

// How a run gets from report to report: computed in stretches (runFast), or one
// exact step after another, for watching n climb as the arithmetic adds terms.
enum class Pace { FastForward, StepByStep };

// Runs to the end inside the call. `stopRequested` is cleared at the start and
// tested before every step; it can only become true while the view dispatches
// events. EOverflow from a report leaves the run.
RunOutcome runSeries(RunView& view, bool& stopRequested, Pace pace = Pace::FastForward);

// The loop as defined, one exact step at a time: the reference the fast run is held to.
// Starts from `from`; the tests also give bounds that no input text gives (a double
// whose finishing n is a report point).
RunOutcome runPlainSteps(double a, int startSeconds, RunView& view, const bool& stopRequested,
                         RunPoint from = {});

}  // namespace series
