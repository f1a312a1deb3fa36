#pragma once
// One run of "Rechne": read a, add 1/n until s exceeds a, report along the way.

#include <cstdint>

#include "series/engine/run_point.h"
#include "series/run/run_end.h"
#include "series/run/run_view.h"

namespace series {

// How a run gets from report to report: every term added and every report shown,
// as a person watches the run (runStepByStep), or computed in stretches for the
// answer at once (runFast).
enum class Pace { StepByStep, FastForward };

// Runs to the end inside the call. `stopRequested` is cleared at the start and
// tested before every step; it can only become true while the view dispatches
// events. EOverflow from a report leaves the run.
// `threads` worker threads share the steps (1: all on the caller's thread); the
// digits are the same for any number.
RunEnd runSeries(RunView& view, bool& stopRequested, Pace pace = Pace::FastForward,
                 int threads = 1);

// The runs from `from` on; the tests also give bounds that no input text gives
// (a double whose finishing n is a report point), and states inside a run.
// The loop as defined, one exact step at a time: the reference the others are
// held to.
RunEnd runPlainSteps(double a, double startMs, RunView& view, const bool& stopRequested,
                     RunPoint from = {});
// The same loop at the machine's pace: every term added in order (addTermsUpTo).
RunEnd runStepByStep(double a, double startMs, RunView& view, const bool& stopRequested,
                     RunPoint from = {});
// The same with the stretches between reports summed on `threads` worker threads
// (series/engine/steps_on_threads.h); one thread is runStepByStep.
RunEnd runStepByStepOnThreads(int threads, double a, double startMs, RunView& view,
                              const bool& stopRequested, RunPoint from = {});
// The same reports and finish, computed in stretches (series/engine/fast_run.h).
RunEnd runFast(double a, double startMs, RunView& view, const bool& stopRequested,
               RunPoint from = {});

}  // namespace series
