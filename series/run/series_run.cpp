#include "series/run/series_run.h"

#include "series/engine/fast_run.h"
#include "series/engine/report_points.h"
#include "series/engine/step.h"
#include "series/engine/term_by_term.h"
#include "series/numbers/errors.h"
#include "series/numbers/parse.h"
#include "series/run/report.h"
#include "series/run/texts.h"

namespace series {

RunOutcome runSeries(RunView& view, bool& stopRequested, Pace pace) {
  const int startSeconds = view.secondsOfDay();
  stopRequested = false;
  double a;
  try {
    a = parseInt32(view.text(Box::Ea));
  } catch (const EConvertError&) {
    view.showMessage(texts::kRejected);
    return RunOutcome::Rejected;
  }
  return pace == Pace::StepByStep ? runStepByStep(a, startSeconds, view, stopRequested)
                                  : runFast(a, startSeconds, view, stopRequested);
}

namespace {

// The loop with a report at every report point; `advance(at, limit)` takes the
// steps from `at` up to n == limit or the first s above a. "Stop" can only come
// with a report, so testing it after each report is testing it before every step.
template <class Advance>
RunOutcome reportEveryPoint(double a, int startSeconds, RunView& view, const bool& stopRequested,
                            RunPoint at, Advance advance) {
  const RunSetting run{a, startSeconds};
  std::uint64_t next = report_points::countUpTo(at.n) + 1;
  for (;;) {
    if (stopRequested) return RunOutcome::Stopped;
    if (at.n == UINT64_MAX) {  // the step to 2^64 changes nothing
      ShowFrozen(at.s, view);
      return RunOutcome::Frozen;
    }
    const bool pointAhead = next <= report_points::kLast;
    const std::uint64_t limit = pointAhead ? report_points::point(next) : UINT64_MAX;
    at = advance(at, limit);
    if (pointAhead && at.n == limit) {
      ShowProgress(run, at, view);
      ++next;
    }
    if (at.s > a) {
      ShowFinish(run, at, view);
      return RunOutcome::Finished;
    }
  }
}

}  // namespace

RunOutcome runPlainSteps(double a, int startSeconds, RunView& view, const bool& stopRequested,
                         RunPoint from) {
  return reportEveryPoint(
      a, startSeconds, view, stopRequested, from,
      [a](RunPoint at, std::uint64_t limit) { return exactStepsUpTo(at, limit, a); });
}

RunOutcome runStepByStep(double a, int startSeconds, RunView& view, const bool& stopRequested,
                         RunPoint from) {
  return reportEveryPoint(
      a, startSeconds, view, stopRequested, from,
      [a](RunPoint at, std::uint64_t limit) { return addTermsUpTo(at, limit, a); });
}

}  // namespace series
