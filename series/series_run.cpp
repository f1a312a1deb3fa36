#include "series/series_run.h"

#include "series/errors.h"
#include "series/fast_run.h"
#include "series/parse.h"
#include "series/report.h"
#include "series/report_points.h"
#include "series/step.h"
#include "series/texts.h"

namespace series {

RunOutcome runSeries(RunView& view, bool& stopRequested) {
  const long double startSeconds = view.secondsOfDay();
  stopRequested = false;
  double a;
  try {
    a = parseInt32(view.text(Box::Ea));
  } catch (const EConvertError&) {
    view.showMessage(texts::kRejected);
    return RunOutcome::Rejected;
  }
  return runFast(a, startSeconds, view, stopRequested);
}

RunOutcome runPlainSteps(double a, long double startSeconds, RunView& view,
                         const bool& stopRequested, SeriesState from) {
  RunState run{a, 0, 0, startSeconds};
  long double n = from.n;
  double s = from.s;
  std::uint64_t next = report_index::countUpTo(static_cast<std::uint64_t>(n)) + 1;
  long double reportAt = report_index::pointAsExtended(next);
  for (;;) {
    if (stopRequested) return RunOutcome::Stopped;
    n += 1;
    s = addTerm(s, n);
    if (n == reportAt) {
      run.n = n;
      run.s = s;
      ShowProgress(run, view);
      reportAt = report_index::pointAsExtended(++next);
    }
    if (s > a) {
      run.n = n;
      run.s = s;
      ShowFinish(run, view);
      return RunOutcome::Finished;
    }
  }
}

}  // namespace series
