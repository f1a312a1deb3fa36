#include "series/run/series_run.h"

#include "series/engine/fast_run.h"
#include "series/engine/step.h"
#include "series/engine/steps_on_threads.h"
#include "series/engine/term_by_term.h"
#include "series/numbers/parse.h"
#include "series/run/reporter.h"
#include "series/run/texts.h"

namespace series {

RunEnd runSeries(RunView& view, bool& stopRequested, Pace pace, int threads) {
  const double startMs = view.clockMs();
  stopRequested = false;
  double a;
  try {
    a = parseInt32(view.text(Box::Ea));
  } catch (const EConvertError&) {
    view.showMessage(texts::kRejected);
    return {RunOutcome::Rejected, {}};
  }
  return pace == Pace::StepByStep ? runStepByStepOnThreads(threads, a, startMs, view, stopRequested)
                                  : runFast(a, startMs, view, stopRequested);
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
  if (threads <= 1) return runStepByStep(a, startMs, view, stopRequested, from);
  const auto steps = everyStepOnThreads(a, from, threads);
  return reportRun(*steps, {a, startMs}, view, stopRequested);
}

RunEnd runFast(double a, double startMs, RunView& view, const bool& stopRequested, RunPoint from) {
  const auto steps = fastRun(a, from);
  return reportRun(*steps, {a, startMs}, view, stopRequested);
}

}  // namespace series
