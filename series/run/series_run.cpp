#include "series/run/series_run.h"

#include "series/engine/fast_run.h"
#include "series/engine/step.h"
#include "series/engine/term_by_term.h"
#include "series/numbers/parse.h"
#include "series/run/reporter.h"
#include "series/run/texts.h"

namespace series {

RunEnd runSeries(RunView& view, bool& stopRequested, Pace pace) {
  const int startSeconds = view.secondsOfDay();
  stopRequested = false;
  double a;
  try {
    a = parseInt32(view.text(Box::Ea));
  } catch (const EConvertError&) {
    view.showMessage(texts::kRejected);
    return {RunOutcome::Rejected, {}};
  }
  return pace == Pace::StepByStep ? runStepByStep(a, startSeconds, view, stopRequested)
                                  : runFast(a, startSeconds, view, stopRequested);
}

RunEnd runPlainSteps(double a, int startSeconds, RunView& view, const bool& stopRequested,
                     RunPoint from) {
  EveryStep steps(exactStepsUpTo, a, from);
  return reportRun(steps, {a, startSeconds}, view, stopRequested);
}

RunEnd runStepByStep(double a, int startSeconds, RunView& view, const bool& stopRequested,
                     RunPoint from) {
  EveryStep steps(addTermsUpTo, a, from);
  return reportRun(steps, {a, startSeconds}, view, stopRequested);
}

RunEnd runFast(double a, int startSeconds, RunView& view, const bool& stopRequested,
               RunPoint from) {
  const auto steps = fastRun(a, from);
  return reportRun(*steps, {a, startSeconds}, view, stopRequested);
}

}  // namespace series
