/*
 * Checks the two number writers against exact expected texts: `pattern` writes a value rounded to
 * a whole number in the digit groups of a box's pattern, and `general15` writes up to 15
 * significant digits in plain or exponent form. Each input is given as a literal that `ext` reads,
 * so values beyond a double's range or precision can be used. Parameterized cases are grouped by
 * pattern. They are named from the pattern and the spelled input, and `PrintTo` shows them
 * readably when they fail. The last test checks that a decimal separator other than '.' reaches
 * only the general form.
 */
#include "series/numbers/format.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "support/extended_literal.h"
#include "support/test_names.h"

namespace {

using series::Extended;
using series::general15;
using series::kPatternEstimate;
using series::kPatternN;
using series::kPatternSeconds;
using series::pattern;
using testing_support::ext;
using testing_support::spelledName;

// One expectation: the box pattern, the input as text for `ext`, and the whole expected output,
// including the leading padding.
struct PatternCase {
  std::string_view pattern;
  const char* x;
  const char* text;
};

// The pattern by the box it is for.
std::string patternName(std::string_view p) {
  // Compares by content with the three known patterns, so a case given any other pattern is still
  // named, through `spelledName` of the pattern itself.
  if (p == kPatternN) return "N";
  if (p == kPatternEstimate) return "Estimate";
  if (p == kPatternSeconds) return "Seconds";
  return spelledName(p);
}

// Found by googletest through argument-dependent lookup, so a failing case prints as, say, Seconds
// of "5" is "  5" instead of raw bytes.
void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << patternName(c.pattern) << " of " << ::testing::PrintToString(c.x) << " is "
      << ::testing::PrintToString(c.text);
}

// Joins the pattern's name and the spelled input, for example "Seconds_" plus the spelled "1234".
// Two cases with the same pattern and input would get the same name, which googletest rejects
// within one instantiation.
std::string patternCaseName(const ::testing::TestParamInfo<PatternCase>& info) {
  return patternName(info.param.pattern) + "_" + spelledName(info.param.x);
}

class PatternFormat : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternFormat, WritesTheDigitGroups) {
  const auto& c = GetParam();
  // An exact comparison, so the pattern's padding spaces and the group spaces must match one for
  // one.
  EXPECT_EQ(pattern(c.pattern, ext(c.x)), c.text) << c.pattern << " of " << c.x;
}

// In these cases, zero (and anything that rounds to it, of either sign) leaves only the pattern's
// two padding spaces with no digit or sign. A negative value puts its sign in front of the padding
// ("-  5"). 999.5 rounds up to 1000 and so gains a group. 1234567890 has more digits than the
// pattern's groups, so the first group takes the extra "1234".
INSTANTIATE_TEST_SUITE_P(
    Seconds, PatternFormat,
    ::testing::Values(
        PatternCase{kPatternSeconds, "5", "  5"}, PatternCase{kPatternSeconds, "75", "  75"},
        PatternCase{kPatternSeconds, "1234", " 1 234"},
        PatternCase{kPatternSeconds, "12345", " 12 345"},
        PatternCase{kPatternSeconds, "1234567", "1 234 567"},
        PatternCase{kPatternSeconds, "0", "  "}, PatternCase{kPatternSeconds, "-5", "-  5"},
        PatternCase{kPatternSeconds, "1234567890", "1234 567 890"},
        PatternCase{kPatternSeconds, "0.49", "  "}, PatternCase{kPatternSeconds, "0.5", "  1"},
        PatternCase{kPatternSeconds, "2.5", "  3"},  // halves away from zero
        PatternCase{kPatternSeconds, "-0.4", "  "},  // rounds to zero: no sign
        PatternCase{kPatternSeconds, "-0.0", "  "},
        PatternCase{kPatternSeconds, "999.5", " 1 000"}),
    patternCaseName);

// The N and Estimate patterns round the same way: 1835419.888 becomes 1 835 420. The output stays
// in groups up to 18 digits. Once the rounded value has 19 digits, as 10^18 or 2^64 do, the
// general 15-digit form is written instead.
INSTANTIATE_TEST_SUITE_P(
    CountAndEstimate, PatternFormat,
    ::testing::Values(
        PatternCase{kPatternN, "2", "   2"}, PatternCase{kPatternN, "1000000", " 1 000 000"},
        PatternCase{kPatternN, "10000000", " 10 000 000"},
        PatternCase{kPatternN, "1000000000", "1 000 000 000"},
        PatternCase{kPatternEstimate, "1835419.888", "   1 835 420"},
        PatternCase{kPatternEstimate, "1.2131", "     1"},
        PatternCase{kPatternEstimate, "999999999999999999.0", "999 999 999 999 999 999"},
        PatternCase{kPatternEstimate, "123456789012345678.0", "123 456 789 012 345 678"},
        // 18 significant digits first: this rounds to 10^18 and leaves the pattern.
        PatternCase{kPatternEstimate, "999999999999999999.5", "1E18"},
        PatternCase{kPatternEstimate, "1e18", "1E18"},
        // More digits than positions, still at most 18: the first group takes them all.
        PatternCase{kPatternN, "123456789012345678.0", "123456789 012 345 678"},
        // 2^64: beyond 18 digits, general form.
        PatternCase{kPatternN, "18446744073709551616.0", "1.84467440737096E19"}),
    patternCaseName);

// Infinity and NaN have no digits to group, so the pattern gives the general form's words.
TEST(PatternFormat, SpecialValuesFallBackToGeneral) {
  EXPECT_EQ(pattern(kPatternN, Extended::infinity()), "INF");
  EXPECT_EQ(pattern(kPatternN, Extended::infinity(true)), "-INF");
  EXPECT_EQ(pattern(kPatternN, Extended::nan()), "NAN");
}

// One expectation for `general15`: the input as text for `ext` and the exact expected output.
struct GeneralCase {
  const char* x;
  const char* text;
};

void PrintTo(const GeneralCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.x) << " is " << ::testing::PrintToString(c.text);
}

class General15Format : public ::testing::TestWithParam<GeneralCase> {};

// Called without a separator, so these expectations use '.' as the decimal point.
TEST_P(General15Format, WritesFifteenDigits) {
  EXPECT_EQ(general15(ext(GetParam().x)), GetParam().text) << GetParam().x;
}

// These cases show that trailing zeros of the 15 digits are dropped (15.000000378267) and that
// negative zero loses its sign. Plain form is used down to 0.0001 (exponent -4); 0.00009 and
// 0.00001 already take exponent form. Up to 15 integer digits stay plain, and 16 switch to the
// exponent. Exponents of ±4000 show that the range is wider than a double's.
INSTANTIATE_TEST_SUITE_P(
    Cases, General15Format,
    ::testing::Values(
        GeneralCase{"1", "1"}, GeneralCase{"1.5", "1.5"}, GeneralCase{"0", "0"},
        GeneralCase{"-0.0", "0"}, GeneralCase{"14.392726722864781", "14.3927267228648"},
        GeneralCase{"15.000000378267002", "15.000000378267"},
        GeneralCase{"2.911000633029178e21", "2.91100063302918E21"}, GeneralCase{"1e20", "1E20"},
        GeneralCase{"0.00001", "1E-5"}, GeneralCase{"0.05", "0.05"}, GeneralCase{"0.001", "0.001"},
        GeneralCase{"0.0001", "0.0001"}, GeneralCase{"0.00009", "9E-5"},
        GeneralCase{"-2.5", "-2.5"}, GeneralCase{"123456789012345.0", "123456789012345"},
        // 16 integer digits: exponent form, never digit groups.
        GeneralCase{"1234567890123456.0", "1.23456789012346E15"},
        GeneralCase{"999999999999999.5", "1E15"},  // the carry adds a digit: E = 16
        GeneralCase{"1e4000", "1E4000"}, GeneralCase{"-1e-4000", "-1E-4000"},
        // 18-digit rounding first, then the half-up cut at 15: a double rounding.
        GeneralCase{"1.000000000000004999", "1.00000000000001"},
        GeneralCase{"1.000000000000004899", "1"}, GeneralCase{"inf", "INF"},
        GeneralCase{"-inf", "-INF"}, GeneralCase{"nan", "NAN"}),
    [](const ::testing::TestParamInfo<GeneralCase>& info) {
      return "x_" + spelledName(info.param.x);
    });

TEST(DecimalSeparator, AppearsOnlyInGeneralForm) {
  // The separator replaces only the decimal point, so it appears only in the general form, and a
  // multi-byte separator is inserted as given. The pattern result for 1234567.5 rounds the
  // fraction away and so shows no separator. An Estimate that falls back to the general form does
  // use it.
  EXPECT_EQ(general15(ext("1.5"), ","), "1,5");
  EXPECT_EQ(general15(ext("2.911000633029178e21"), ","), "2,91100063302918E21");
  EXPECT_EQ(general15(ext("0.05"), "٫"), "0٫05");
  EXPECT_EQ(pattern(kPatternN, ext("1234567.5"), ","), " 1 234 568");
  EXPECT_EQ(pattern(kPatternEstimate, ext("2.911000633029178e21"), ","), "2,91100063302918E21");
}

}  // namespace
