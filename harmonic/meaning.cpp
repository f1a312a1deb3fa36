/*
 * Sets a run's result beside the mathematics. stall() caches the point where this arithmetic's s
 * stops growing, and stallText and finishingNFor read from it. meaningOf pairs a run's n with
 * leastKAbove and gives the difference between them as a signed decimal.
 */
#include "harmonic/meaning.h"

#include "harmonic/harmonic_number.h"
#include "series/engine/sampled_run.h"
#include "series/numbers/extended.h"
#include "series/numbers/format.h"

namespace harmonic {

std::string groupedDigits(std::string_view digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A space goes before each digit that leaves a multiple of three digits: "5471312310" gets
    // spaces before positions 1, 4 and 7.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

const series::RunPoint& stall() {
  static const series::RunPoint point = series::stallOfRun();
  return point;
}

StallText stallText(std::string_view decimalSeparator) {
  return {groupedDigits(std::to_string(stall().n)),
          series::general15(series::Extended::fromDouble(stall().s), decimalSeparator)};
}

std::optional<std::uint64_t> finishingNFor(std::int32_t a) {
  // At or above the stall's s, the run can never finish, so finishOfRun is not called.
  if (a >= stall().s) return std::nullopt;
  const auto finish = series::finishOfRun(a);
  if (!finish) return std::nullopt;
  return finish->n;
}

Meaning meaningOf(std::int32_t a, std::optional<std::uint64_t> runN,
                  std::int32_t largestExplained) {
  // A run that finished lies below the stall: the stall is needed only without one.
  Meaning m{std::nullopt, runN, std::nullopt, !runN && a >= stall().s};
  // leastKAbove runs only up to largestExplained, since its cost grows quickly with a.
  if (a <= largestExplained) m.mathematicalN = leastKAbove(a);
  if (runN && m.mathematicalN) {
    // Both below 2^64 where the run finishes.
    const std::uint64_t k = std::stoull(*m.mathematicalN);
    // The subtraction is ordered so that it never wraps; a negative difference gets its minus sign
    // added as text.
    if (k >= *runN) {
      m.difference = std::to_string(k - *runN);
    } else {
      std::string negative = "-";
      negative += std::to_string(*runN - k);
      m.difference = negative;
    }
  }
  return m;
}

}  // namespace harmonic
