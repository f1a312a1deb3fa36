#pragma once
// --plot: a picture of the run's s(n) beside the true sum H(n), in SVG.

#include <cstdint>
#include <string>
#include <string_view>

namespace harmonic {

// The SVG for the bound a, from n = 1 to the run's end (its finish, or 2^64 where
// it never ends): s(n) of this arithmetic, H(n), a float sum and the line s = a,
// the finish or the stall marked; below, the drift s(n) - H(n). Labels in German,
// numbers with `decimalSeparator`.
std::string plotSvg(std::int32_t a, std::string_view decimalSeparator);

}  // namespace harmonic
