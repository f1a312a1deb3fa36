#include "series/report.h"

#include <cmath>

#include "series/errors.h"
#include "series/format.h"

namespace series {

long double estimatedFinish(double a, long double n, double s) {
  const long double estimate =
      std::exp(std::log(n) + (static_cast<long double>(a) - static_cast<long double>(s)));
  if (std::isinf(estimate)) throw EOverflow();
  return estimate;
}

long double elapsedSeconds(long double startSeconds, int nowSeconds) {
  constexpr long double kSecondsPerDay = 86400;
  long double elapsed = static_cast<long double>(nowSeconds) - startSeconds;
  if (elapsed < 0) elapsed += kSecondsPerDay;
  return elapsed;
}

void ShowProgress(const RunState& run, RunView& view) {
  const std::string sep = view.decimalSeparator();
  view.setText(Box::En, pattern(kPatternN, run.n, sep));
  view.setText(Box::Es, general15(run.s, sep));
  view.setText(Box::Eungefaehr, pattern(kPatternEstimate, estimatedFinish(run.a, run.n, run.s), sep));
  view.setText(Box::EZeit,
               pattern(kPatternSeconds, elapsedSeconds(run.startSeconds, view.secondsOfDay()), sep));
  view.dispatchPendingEvents(Progress{run.n, run.s});
}

}  // namespace series
