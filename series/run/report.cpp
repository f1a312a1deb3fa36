/*
 * Computes the finish estimate with the Extended type's logarithm and exponential, and writes a
 * run's reports into the view. ShowProgress computes the estimate before writing Eungefaehr, so a
 * throw stops it after En and Es; ShowFinish and ShowFrozen end a run with a message.
 */
#include "series/run/report.h"

#include "series/numbers/format.h"
#include "series/numbers/log_exp.h"
#include "series/run/errors.h"
#include "series/run/run_clock.h"
#include "series/run/texts.h"

namespace series {

Extended estimateExponent(double a, std::uint64_t n, double s) {
  // Example: n = 10^6 and a - s = 5.61 give 13.82 + 5.61 = 19.43, an estimate of about 2.7 * 10^8.
  return add(ln(Extended::fromUnsigned(n)),
             subtract(Extended::fromDouble(a), Extended::fromDouble(s)));
}

Extended estimatedFinish(double a, std::uint64_t n, double s) {
  const Extended e = exponential(estimateExponent(a, n, s));
  if (!e.isFinite()) throw EOverflow(n, s);
  return e;
}

bool estimateOverflows(double a, std::uint64_t n, double s) {
  return exponentialOverflows(estimateExponent(a, n, s));
}

void ShowProgress(const RunSetting& run, RunPoint at, RunView& view) {
  const std::string sep = view.decimalSeparator();
  view.setText(Box::En, pattern(kPatternN, Extended::fromUnsigned(at.n), sep));
  view.setText(Box::Es, general15(Extended::fromDouble(at.s), sep));
  const Extended estimate = estimatedFinish(run.a, at.n, at.s);
  view.setText(Box::Eungefaehr, pattern(kPatternEstimate, estimate, sep));
  const std::int64_t elapsed = elapsedSeconds(run.startMs, view.clockMs());
  view.setText(Box::EZeit, pattern(kPatternSeconds, Extended::fromInteger(elapsed), sep));
  // The event carries the same estimate and elapsed seconds the boxes were given.
  view.dispatchPendingEvents(Progress{at, estimate, elapsed});
}

std::string frozenMessage(double s, std::string_view decimalSeparator) {
  return std::string(texts::kFrozenBefore) + general15(Extended::fromDouble(s), decimalSeparator) +
         std::string(texts::kFrozenAfter);
}

void ShowFrozen(double s, RunView& view) {
  view.showMessage(frozenMessage(s, view.decimalSeparator()));
}

void ShowFinish(const RunSetting& run, RunPoint at, RunView& view) {
  ShowProgress(run, at, view);
  // Copied after ShowProgress so the exact n replaces the estimate just written; if ShowProgress
  // throws, neither this nor the message happens.
  view.setText(Box::Eungefaehr, view.text(Box::En));
  view.showMessage(texts::kFinished);
}

}  // namespace series
