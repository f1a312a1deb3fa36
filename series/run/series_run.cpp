#include "series/run/series_run.h"

#include "series/engine/fast_run.h"
#include "series/engine/step.h"
#include "series/engine/steps_on_threads.h"
#include "series/engine/term_by_term.h"
#include "series/numbers/parse.h"
#include "series/run/reporter.h"
#include "series/run/texts.h"

namespace series {

namespace {

// The bound typed, or the message that rejects it; then `stepByStep(a, startMs)`
// or the run at once on `fastThreads` threads.
template <class StepByStep>
RunEnd runParsed(RunView& view, bool& stopRequested, Pace pace, const StepByStep& stepByStep,
                 int fastThreads) {
  const double startMs = view.clockMs();
  stopRequested = false;
  double a;
  try {
    a = parseInt32(view.text(Box::Ea));
  } catch (const EConvertError&) {
    view.showMessage(texts::kRejected);
    return {RunOutcome::Rejected, {}};
  }
  return pace == Pace::StepByStep ? stepByStep(a, startMs)
                                  : runFastOnThreads(fastThreads, a, startMs, view, stopRequested);
}

}  // namespace

RunEnd runSeries(RunView& view, bool& stopRequested, Pace pace, int threads) {
  return runParsed(
      view, stopRequested, pace,
      [&](double a, double startMs) {
        return runStepByStepOnThreads(threads, a, startMs, view, stopRequested);
      },
      threads);
}

RunEnd runSeriesOnPool(RunView& view, bool& stopRequested, Pace pace,
                       const StretchPoolMaker& makePool) {
  return runParsed(
      view, stopRequested, pace,
      [&](double a, double startMs) {
        const auto steps = everyStepOnPool(a, {}, makePool);
        return reportRun(*steps, {a, startMs}, view, stopRequested);
      },
      1);
}

RunEnd runPlainSteps(double a, double startMs, RunView& view, const bool& stopRequested,
                     RunPoint from) {
  EveryStep steps(exactStepsUpTo, a, from);
  return reportRun(steps, {a, startMs}, view, stopRequested);
}

RunEnd runStepByStep(double a, double startMs, RunView& view, const bool& stopRequested,
                     RunPoint from) {
  EveryStep steps(addTermsUpTo, a, from);
  return reportRun(steps, {a, startMs}, view, stopRequested);
}

RunEnd runStepByStepOnThreads(int threads, double a, double startMs, RunView& view,
                              const bool& stopRequested, RunPoint from) {
  const auto steps = everyStepOnThreads(a, from, threads);
  return reportRun(*steps, {a, startMs}, view, stopRequested);
}

RunEnd runFast(double a, double startMs, RunView& view, const bool& stopRequested, RunPoint from) {
  return runFastOnThreads(1, a, startMs, view, stopRequested, from);
}

RunEnd runFastOnThreads(int threads, double a, double startMs, RunView& view,
                        const bool& stopRequested, RunPoint from) {
  const auto steps = fastRun(a, from, threads);
  return reportRun(*steps, {a, startMs}, view, stopRequested);
}

}  // namespace series
