/*
 * Computes the finish estimate in long double and the elapsed seconds, and writes them with n and
 * s into the view's boxes. ShowProgress lets estimatedFinish throw before Eungefaehr is written,
 * and ShowFinish starts with ShowProgress, so an overflow also skips the finish message.
 */
#include "series/report.h"

#include <cmath>

#include "series/errors.h"
#include "series/format.h"
#include "series/texts.h"

namespace series {

namespace {

long double estimate(double a, long double n, double s) {
  // a and s are widened before subtracting, so their difference is rounded to extended rather than
  // to double.
  return std::exp(std::log(n) + (static_cast<long double>(a) - static_cast<long double>(s)));
}

}  // namespace

long double estimatedFinish(double a, long double n, double s) {
  const long double e = estimate(a, n, s);
  if (std::isinf(e)) throw EOverflow();
  return e;
}

bool estimateOverflows(double a, long double n, double s) { return std::isinf(estimate(a, n, s)); }

long double overflowingEstimateExponent() {
  // Computed once, by bisection, until the two bounds are adjacent extended values; overflows is
  // then the smallest value whose exponential is infinite.
  static const long double limit = [] {
    long double fits = 11356, overflows = 11357;  // bisect to neighbouring values
    while (std::nextafter(fits, overflows) != overflows) {
      const long double mid = fits + (overflows - fits) / 2;
      (std::isinf(std::exp(mid)) ? overflows : fits) = mid;
    }
    return overflows;
  }();
  return limit;
}

long double elapsedSeconds(long double startSeconds, int nowSeconds) {
  constexpr long double kSecondsPerDay = 86400;
  long double elapsed = static_cast<long double>(nowSeconds) - startSeconds;
  // Example: start 86390, now 10 gives -86380, plus a day 20.
  if (elapsed < 0) elapsed += kSecondsPerDay;
  return elapsed;
}

void ShowProgress(const RunState& run, RunView& view) {
  const std::string sep = view.decimalSeparator();
  view.setText(Box::En, pattern(kPatternN, run.n, sep));
  view.setText(Box::Es, general15(run.s, sep));
  view.setText(Box::Eungefaehr,
               pattern(kPatternEstimate, estimatedFinish(run.a, run.n, run.s), sep));
  view.setText(Box::EZeit, pattern(kPatternSeconds,
                                   elapsedSeconds(run.startSeconds, view.secondsOfDay()), sep));
  view.dispatchPendingEvents(Progress{run.n, run.s});
}

void ShowFinish(const RunState& run, RunView& view) {
  ShowProgress(run, view);
  view.setText(Box::Eungefaehr, view.text(Box::En));
  view.showMessage(texts::kFinished);
}

}  // namespace series
