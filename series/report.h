#pragma once
// The progress report: the four output boxes, then a turn for pending events.

#include "series/run_view.h"

namespace series {

struct RunState {
  double a;
  long double n;
  double s;
  long double startSeconds;
};

// n * e^(a - s), evaluated as exp(ln n + (a - s)) in extended precision: the n at
// which s would reach a. Throws EOverflow when it exceeds the extended range.
long double estimatedFinish(double a, long double n, double s);
// Whether estimatedFinish(a, n, s) throws.
bool estimateOverflows(double a, long double n, double s);
// The smallest ln n + (a - s) whose exponential overflows: ln of the largest
// extended value, 11356.5234...
long double overflowingEstimateExponent();

// Seconds since the start. Across local midnight the seconds of day start again
// from zero; a negative difference is therefore a day short.
long double elapsedSeconds(long double startSeconds, int nowSeconds);

// Writes En and Es, then the estimate (EOverflow leaves Eungefaehr and EZeit as they
// were), then EZeit, then dispatches pending events.
void ShowProgress(const RunState& run, RunView& view);

// The end of a run whose s has passed a: the last report, the exact n copied into
// Eungefaehr in place of the estimate, then "Fertig".
void ShowFinish(const RunState& run, RunView& view);

}  // namespace series
