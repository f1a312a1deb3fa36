#include "series/series_run.h"

#include "series/errors.h"
#include "series/fast_run.h"
#include "series/parse.h"
#include "series/report.h"
#include "series/report_points.h"
#include "series/step.h"
#include "series/texts.h"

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
  return pace == Pace::StepByStep ? runPlainSteps(a, startSeconds, view, stopRequested)
                                  : runFast(a, startSeconds, view, stopRequested);
}

RunOutcome runPlainSteps(double a, int startSeconds, RunView& view, const bool& stopRequested,
                         RunPoint from) {
  const RunSetting run{a, startSeconds};
  std::uint64_t n = from.n;
  double s = from.s;
  std::uint64_t next = report_points::countUpTo(n) + 1;
  for (;;) {
    if (stopRequested) return RunOutcome::Stopped;
    if (n == UINT64_MAX) {  // the step to 2^64 changes nothing
      ShowFrozen(s, view);
      return RunOutcome::Frozen;
    }
    n += 1;
    s = addTerm(s, n);
    if (next <= report_points::kLast && n == report_points::point(next)) {
      ShowProgress(run, {n, s}, view);
      ++next;
    }
    if (s > a) {
      ShowFinish(run, {n, s}, view);
      return RunOutcome::Finished;
    }
  }
}

}  // namespace series
