// reihe-cli without the mathematics: built where MPFR is not found (the cross
// builds), so --compare, --table and --plot are refused before anything runs.
#include "cli/mathematics.h"
#include "series/numbers/checked.h"

namespace cli::mathematics {

void endOnFailedAllocation() {}

std::optional<std::string> missing() {
  return "--compare, --table and --plot need MPFR, which this build has not";
}

std::optional<std::uint64_t> finishingNFor(std::int32_t) {
  REIHE_CHECK(false);
  return std::nullopt;
}

Comparison compare(std::int32_t a, std::optional<std::uint64_t> runN, std::string_view) {
  REIHE_CHECK(false);
  return {a, runN, std::nullopt, 0, std::nullopt, std::nullopt, {}};
}

std::string plotSvg(std::int32_t, std::string_view) {
  REIHE_CHECK(false);
  return {};
}

}  // namespace cli::mathematics
