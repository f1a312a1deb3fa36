#pragma once
// What reihe-cli needs of the mathematics in harmonic/ (the true harmonic numbers,
// built with MPFR): --compare, --table and --plot. CMake links mathematics.cpp
// where harmonic/ is built, else mathematics_absent.cpp, whose build has none of
// them; the rest of the program is the same in both.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/comparison.h"

namespace cli::mathematics {

// From here on a failed allocation of the mathematics ends the program as
// cli::endOutOfMemory says, in place of GMP's abort.
void endOnFailedAllocation();

// Why this build cannot give --compare, --table and --plot; none where it can.
// The functions below are called only where it can.
std::optional<std::string> missing();

// This arithmetic's finishing n for a; none where s never gets there.
std::optional<std::uint64_t> finishingNFor(std::int32_t a);

// The mathematics beside a run of the bound a that finished at runN (none where
// it did not), its numbers shown with `decimalSeparator`.
Comparison compare(std::int32_t a, std::optional<std::uint64_t> runN,
                   std::string_view decimalSeparator);

// --plot's picture of the run for a (harmonic/plot_svg.h).
std::string plotSvg(std::int32_t a, std::string_view decimalSeparator);

}  // namespace cli::mathematics
