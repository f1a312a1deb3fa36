/*
 * Checks series::pattern and series::general15 against fixed expected strings, mostly through two
 * value-parameterised suites whose rows pair an input with its exact text. The pattern rows cover
 * digit grouping from the right, rounding half away from zero, the sign dropping when a value
 * rounds to nothing, and the fall-back to the general form past 18 digits. The general15 rows
 * cover the 15-digit cut, when exponent form begins, and the double rounding through 18 digits. A
 * last test shows that the separator argument reaches only general-form text.
 */
#include "series/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using series::general15;
using series::kPatternEstimate;
using series::kPatternN;
using series::kPatternSeconds;
using series::pattern;

// One row: the pattern, the value, and the exact text pattern must return for them with its
// default separator.
struct PatternCase {
  std::string_view pattern;
  long double x;
  const char* text;
};

class PatternFormat : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternFormat, WritesTheDigitGroups) {
  const auto& c = GetParam();
  EXPECT_EQ(pattern(c.pattern, c.x), c.text) << c.pattern << " of " << static_cast<double>(c.x);
}

// A zero, or a value that rounds to zero, leaves only the pattern's non-digit characters with no
// sign. 1234567890 has more digits than the pattern has digit places, so the leftover "1234" lands
// together in the first group. 999.5 rounds up to 1000 and gains a group.
INSTANTIATE_TEST_SUITE_P(
    Seconds, PatternFormat,
    ::testing::Values(
        PatternCase{kPatternSeconds, 5, "  5"}, PatternCase{kPatternSeconds, 75, "  75"},
        PatternCase{kPatternSeconds, 1234, " 1 234"},
        PatternCase{kPatternSeconds, 12345, " 12 345"},
        PatternCase{kPatternSeconds, 1234567, "1 234 567"}, PatternCase{kPatternSeconds, 0, "  "},
        PatternCase{kPatternSeconds, -5, "-  5"},
        PatternCase{kPatternSeconds, 1234567890, "1234 567 890"},
        PatternCase{kPatternSeconds, 0.49L, "  "}, PatternCase{kPatternSeconds, 0.5L, "  1"},
        PatternCase{kPatternSeconds, 2.5L, "  3"},  // halves away from zero
        PatternCase{kPatternSeconds, -0.4L, "  "},  // rounds to zero: no sign
        PatternCase{kPatternSeconds, -0.0L, "  "}, PatternCase{kPatternSeconds, 999.5L, " 1 000"}));

// With kPatternEstimate, 999999999999999999.5 first becomes 10^18 at 18 significant digits; that
// has 19 integer digits, so the text is general15's "1E18", not groups.
INSTANTIATE_TEST_SUITE_P(
    CountAndEstimate, PatternFormat,
    ::testing::Values(
        PatternCase{kPatternN, 2, "   2"}, PatternCase{kPatternN, 1000000, " 1 000 000"},
        PatternCase{kPatternN, 10000000, " 10 000 000"},
        PatternCase{kPatternN, 1000000000, "1 000 000 000"},
        PatternCase{kPatternEstimate, 1835419.888L, "   1 835 420"},
        PatternCase{kPatternEstimate, 1.2131L, "     1"},
        PatternCase{kPatternEstimate, 999999999999999999.0L, "999 999 999 999 999 999"},
        PatternCase{kPatternEstimate, 123456789012345678.0L, "123 456 789 012 345 678"},
        // 18 significant digits first: this rounds to 10^18 and leaves the pattern.
        PatternCase{kPatternEstimate, 999999999999999999.5L, "1E18"},
        PatternCase{kPatternEstimate, 1e18L, "1E18"},
        // More digits than positions, still at most 18: the first group takes them all.
        PatternCase{kPatternN, 123456789012345678.0L, "123456789 012 345 678"},
        // 2^64: beyond 18 digits, general form.
        PatternCase{kPatternN, 18446744073709551616.0L, "1.84467440737096E19"}));

// Non-finite values give general15's words, not an empty pattern.
TEST(PatternFormat, SpecialValuesFallBackToGeneral) {
  EXPECT_EQ(pattern(kPatternN, std::numeric_limits<long double>::infinity()), "INF");
  EXPECT_EQ(pattern(kPatternN, -std::numeric_limits<long double>::infinity()), "-INF");
  EXPECT_EQ(pattern(kPatternN, std::numeric_limits<long double>::quiet_NaN()), "NAN");
}

struct GeneralCase {
  long double x;
  const char* text;
};

class General15Format : public ::testing::TestWithParam<GeneralCase> {};

// Called without a separator, so these rows also fix the default one as a point.
TEST_P(General15Format, WritesFifteenDigits) {
  EXPECT_EQ(general15(GetParam().x), GetParam().text) << static_cast<double>(GetParam().x);
}

// Exponent form starts above 15 integer digits or when the first digit lies past the fourth
// decimal place: 0.0001 stays plain, 0.00009 becomes 9E-5. For 1.000000000000004999, the 18 digits
// are 100000000000000500; the cut at 15 drops a '5' and rounds up. For ...4899 the 18 digits end
// in 490, the dropped '4' rounds down, and only "1" remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, General15Format,
    ::testing::Values(GeneralCase{1, "1"}, GeneralCase{1.5L, "1.5"}, GeneralCase{0, "0"},
                      GeneralCase{-0.0L, "0"}, GeneralCase{14.392726722864781L, "14.3927267228648"},
                      GeneralCase{15.000000378267002L, "15.000000378267"},
                      GeneralCase{2.911000633029178e21L, "2.91100063302918E21"},
                      GeneralCase{1e20L, "1E20"}, GeneralCase{0.00001L, "1E-5"},
                      GeneralCase{0.05L, "0.05"}, GeneralCase{0.001L, "0.001"},
                      GeneralCase{0.0001L, "0.0001"}, GeneralCase{0.00009L, "9E-5"},
                      GeneralCase{-2.5L, "-2.5"},
                      GeneralCase{123456789012345.0L, "123456789012345"},
                      // 16 integer digits: exponent form, never digit groups.
                      GeneralCase{1234567890123456.0L, "1.23456789012346E15"},
                      GeneralCase{999999999999999.5L, "1E15"},  // the carry adds a digit: E = 16
                      GeneralCase{1e4000L, "1E4000"}, GeneralCase{-1e-4000L, "-1E-4000"},
                      // 18-digit rounding first, then the half-up cut at 15: a double rounding.
                      GeneralCase{1.000000000000004999L, "1.00000000000001"},
                      GeneralCase{1.000000000000004899L, "1"},
                      GeneralCase{std::numeric_limits<long double>::infinity(), "INF"},
                      GeneralCase{-std::numeric_limits<long double>::infinity(), "-INF"},
                      GeneralCase{std::numeric_limits<long double>::quiet_NaN(), "NAN"}));

// A multi-byte separator is inserted as given. pattern's grouped text keeps its spaces even with
// ",", but a value it hands to the general form, such as 2.9e21, takes the comma.
TEST(DecimalSeparator, AppearsOnlyInGeneralForm) {
  EXPECT_EQ(general15(1.5L, ","), "1,5");
  EXPECT_EQ(general15(2.911000633029178e21L, ","), "2,91100063302918E21");
  EXPECT_EQ(general15(0.05L, "٫"), "0٫05");
  EXPECT_EQ(pattern(kPatternN, 1234567.5L, ","), " 1 234 568");
  EXPECT_EQ(pattern(kPatternEstimate, 2.911000633029178e21L, ","), "2,91100063302918E21");
}

}  // namespace
