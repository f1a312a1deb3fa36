#pragma once
// What the run's numbers mean: its n beside the least k with H(k) > a, and where
// this arithmetic's s stops growing. Shared by reihe-cli and the web page.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "series/engine/run_point.h"

namespace harmonic {

// Decimal digits grouped by threes, as En groups n: "5 471 312 310".
std::string groupedDigits(std::string_view digits);

// Where this arithmetic's s stops growing; computed once.
const series::RunPoint& stall();

// The stall as the texts give it: n in digit groups, s as Es shows it.
struct StallText {
  std::string n, s;
};
StallText stallText(std::string_view decimalSeparator);

// This arithmetic's finishing n for a; none where s never gets there.
std::optional<std::uint64_t> finishingNFor(std::int32_t a);

// The largest a whose mathematical n is computed: it has 43 430 digits there and
// takes about a second; ten times the bound takes twenty times as long.
inline constexpr std::int32_t kLargestExplained = 100'000;

struct Meaning {
  std::optional<std::string> mathematicalN;  // the least k with H(k) > a, decimal;
                                             // none above kLargestExplained
  std::optional<std::uint64_t> runN;         // this arithmetic's finishing n
  std::optional<std::string> difference;     // mathematical n - run's n, where both are
  bool beyondStall;                          // a at or above the sum where s stops growing
};

// For a run of the bound a that finished at runN (none where it did not), the
// mathematical n computed up to a = largestExplained.
Meaning meaningOf(std::int32_t a, std::optional<std::uint64_t> runN,
                  std::int32_t largestExplained = kLargestExplained);

}  // namespace harmonic
