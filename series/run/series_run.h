#pragma once
// One run of "Rechne": read a, add 1/n until s exceeds a, report along the way.

#include <cstdint>

#include "series/run/run_view.h"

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

// How a run gets from report to report: every term added and every report shown,
// as a person watches the run (runStepByStep), or computed in stretches for the
// answer at once (runFast).
enum class Pace { StepByStep, FastForward };

// Runs to the end inside the call. `stopRequested` is cleared at the start and
// tested before every step; it can only become true while the view dispatches
// events. EOverflow from a report leaves the run.
RunOutcome runSeries(RunView& view, bool& stopRequested, Pace pace = Pace::FastForward);

// The loop as defined, one exact step at a time: the reference the other runs are
// held to. Starts from `from`; the tests also give bounds that no input text gives
// (a double whose finishing n is a report point).
RunOutcome runPlainSteps(double a, int startSeconds, RunView& view, const bool& stopRequested,
                         RunPoint from = {});

// The same loop at the machine's pace: every term added in order (addTermsUpTo),
// every report point shown.
RunOutcome runStepByStep(double a, int startSeconds, RunView& view, const bool& stopRequested,
                         RunPoint from = {});

}  // namespace series
