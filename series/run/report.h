#pragma once
// The progress report: the four output boxes, then a turn for pending events.

#include <cstdint>

#include "series/engine/run_point.h"
#include "series/numbers/extended.h"
#include "series/run/run_view.h"

namespace series {

// What a run keeps from its start: the bound and the view's clock when it began.
struct RunSetting {
  double a;
  double startMs;
};

// ln n + (a - s), each operation rounded to the extended format.
Extended estimateExponent(double a, std::uint64_t n, double s);
// n * e^(a - s), evaluated as exp(ln n + (a - s)) in extended precision: the n at
// which s would reach a. Throws EOverflow when it exceeds the extended range.
Extended estimatedFinish(double a, std::uint64_t n, double s);
// Whether estimatedFinish(a, n, s) throws.
bool estimateOverflows(double a, std::uint64_t n, double s);
// About the smallest ln n + (a - s) that overflows, ln of the largest extended
// value, 11356.5234...: for quick tests with a margin, not for the decision.
inline constexpr double kOverflowingExponentAbout = 11356.523406294143;

// Writes En and Es, then the estimate (EOverflow leaves Eungefaehr and EZeit as they
// were), then EZeit, then dispatches pending events.
void ShowProgress(const RunSetting& run, RunPoint at, RunView& view);

// The end of a run whose s has passed a: the last report, the exact n copied into
// Eungefaehr in place of the estimate, then "Fertig".
void ShowFinish(const RunSetting& run, RunPoint at, RunView& view);

// The message that ends a run whose s no longer grows and stays at or below a.
std::string frozenMessage(double s, std::string_view decimalSeparator);
// The end of such a run: the boxes keep the last report; the message says why.
void ShowFrozen(double s, RunView& view);

}  // namespace series
