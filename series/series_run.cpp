#include "series/series_run.h"

#include "series/errors.h"
#include "series/fast_run.h"
#include "series/parse.h"
#include "series/report.h"
#include "series/report_points.h"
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
  // The step is the definition of the result: 1/n and the sum in extended
  // precision, the sum rounded to a double as it is stored.
  long double n = from.n;
  double s = from.s;
  long double reportAt =
      report_index::pointAsExtended(report_index::countUpTo(static_cast<std::uint64_t>(n)) + 1);
  for (;;) {
    if (stopRequested) return RunOutcome::Stopped;
    n += 1;
    s = static_cast<double>(static_cast<long double>(s) + 1.0L / n);
    if (n == reportAt) {
      run.n = n;
      run.s = s;
      ShowProgress(run, view);
      reportAt = nextReportPoint(n);
    }
    if (s > a) {
      run.n = n;
      run.s = s;
      ShowProgress(run, view);
      view.setText(Box::Eungefaehr, view.text(Box::En));
      view.showMessage(texts::kFinished);
      return RunOutcome::Finished;
    }
  }
}

}  // namespace series
