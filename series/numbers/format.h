#pragma once
// The display formats of the output boxes.

#include <string>
#include <string_view>

#include "series/numbers/extended.h"

namespace series {

// Digit-group patterns of "#" positions and spaces.
inline constexpr std::string_view kPatternSeconds = "### ### ###";
inline constexpr std::string_view kPatternN = "### ### ### ###";
inline constexpr std::string_view kPatternEstimate = "### ### ### ### ### ###";

// x rounded to a whole number (halves away from zero) and written into the pattern.
// Values of more than 18 digits, infinities and NaN fall back to general15.
std::string pattern(std::string_view p, const Extended& x, std::string_view decimalSeparator = ".");

// x with 15 significant digits, fixed or (beyond 15 integer digits or below 0.0001)
// in exponent form; "INF", "-INF", "NAN" for the special values.
std::string general15(const Extended& x, std::string_view decimalSeparator = ".");

}  // namespace series
