/*
 * Checks `parseInt32` on texts it must accept and texts it must reject with `EConvertError`. It
 * then checks that `compactInput(text, bound)` returns a text no longer than the bound that the
 * parse takes exactly as it takes the original: the same value, or a rejection in both. `parsed`
 * turns the exception into an empty optional, so accepted and rejected outcomes compare with one
 * `ASSERT_EQ`. The compact check runs over the accept and reject texts, with spaces and zeros
 * added up to 70 000 bytes, and over every short text of an eleven-character alphabet.
 */
#include "series/numbers/parse.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/test_names.h"

namespace {

using testing_support::spelledName;

// One accepted text and the 32-bit value the parse must give for it.
struct Accepted {
  const char* text;
  std::int32_t value;
};

void PrintTo(const Accepted& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " is " << c.value;
}

class ParseAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(ParseAccepts, GivesTheValue) {
  // The text is printed in quotes so that leading spaces are visible in a failure.
  EXPECT_EQ(series::parseInt32(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Hexadecimal is read as a 32-bit pattern: "$FFFFFFFF" is -1 and "$80000000" is INT32_MIN. The
// nine-digit "$000000028" is accepted, so leading zeros do not count toward the hex length.
// Decimal input accepts exactly the int32 range, from -2147483648 to 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseAccepts,
    ::testing::Values(Accepted{"40", 40}, Accepted{"  40", 40}, Accepted{"+40", 40},
                      Accepted{"$28", 40}, Accepted{"0x28", 40}, Accepted{"0X28", 40},
                      Accepted{"x28", 40}, Accepted{"X28", 40}, Accepted{"$ff", 255},
                      Accepted{"$FFFFFFFF", -1}, Accepted{"$80000000", INT32_MIN},
                      Accepted{"$000000028", 40}, Accepted{"-2147483648", INT32_MIN},
                      Accepted{"2147483647", INT32_MAX}, Accepted{"-0", 0}, Accepted{"007", 7},
                      Accepted{"-5", -5}, Accepted{"0", 0}),
    [](const ::testing::TestParamInfo<Accepted>& info) {
      return "text_" + spelledName(info.param.text);
    });

class ParseRejects : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseRejects, ThrowsConvertError) {
  EXPECT_THROW(series::parseInt32(GetParam()), series::EConvertError) << '"' << GetParam() << '"';
}

// Rejected here are a trailing space, a leading tab (only spaces are passed over), a sign before a
// hex prefix, a prefix without digits, nine significant hex digits, values one past each decimal
// end, a letter O for zero, and an exponent.
INSTANTIATE_TEST_SUITE_P(Cases, ParseRejects,
                         ::testing::Values("", " ", "abc", "4.5", "40 ", "2147483648",
                                           "-2147483649", "- 5", "+$28", "-$28", "-0x28", "$", "0x",
                                           "x", "+", "-", "\t40", "$100000000",
                                           "99999999999999999999", "4O", "$1G", "1e3", "0x-1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return "text_" + spelledName(info.param);
                         });

// What the parse makes of a text: its value, or none where it rejects it.
std::optional<std::int32_t> parsed(std::string_view text) {
  try {
    return series::parseInt32(text);
  } catch (const series::EConvertError&) {
    return std::nullopt;
  }
}

// The smallest bound `compactInput` is checked with; 17 and 65536 are also tried.
constexpr std::size_t kBound = series::kShortestCompactBound;

void expectCompactAlike(std::string_view text) {
  // Each text is compacted under all three bounds.
  for (const std::size_t bound : {kBound, std::size_t{17}, std::size_t{1} << 16}) {
    // The compact text must be no longer than the bound and must parse to the same outcome. The
    // message cuts the text to 80 bytes because the inputs reach about 70 000.
    const std::string compact = series::compactInput(text, bound);
    ASSERT_LE(compact.size(), bound);
    ASSERT_EQ(parsed(compact), parsed(text))
        << '"' << text.substr(0, 80) << "\" (" << text.size() << " bytes) as \"" << compact << '"';
  }
}

TEST(CompactInput, IsTakenAsTheTextOfTheParseTests) {
  // The texts above, and the same with what the parse passes over added: leading
  // spaces, leading zeros after the sign or prefix, and far beyond the bound.
  const std::string manyZeros(70'000, '0');  // beyond the window's bound
  // The accept and reject texts again, plus texts where zeros sit before or after an 'x' prefix,
  // non-ASCII characters, and broken UTF-8. These test that compacting never splits or joins bytes
  // into a different parse.
  for (const char* text :
       {"40", "  40", "+40", "$28", "0x28", "0X28", "x28", "X28", "$ff", "$FFFFFFFF", "$80000000",
        "$000000028", "-2147483648", "2147483647", "-0", "007", "-5", "0", "", " ", "abc", "4.5",
        "40 ", "2147483648", "-2147483649", "- 5", "+$28", "-$28", "-0x28", "$", "0x", "x", "+",
        "-", "\t40", "$100000000", "99999999999999999999", "4O", "$1G", "1e3", "0x-1", "000x5",
        "00x5", "-000x5", "+00", "$00G", "0ä", "00000000000ä", "1234567890€",
        // broken UTF-8: continuation bytes with no character to continue
        "0X\xac\xac\xac\xac\xac\xac\xac\xac\xac\xac\xac\xac\xac\xac\xac(>"}) {
    const std::string t = text;
    expectCompactAlike(t);
    // Leading spaces, first a few and then far more than any bound, which the compact text must
    // drop or shorten without changing the outcome.
    expectCompactAlike("   " + t);
    expectCompactAlike(std::string(70'000, ' ') + t);
    // Inserts zeros at positions 0, 1 and 2, that is, before the text or after a sign, prefix or
    // first digit. A position past the text's end is skipped, and a position equal to its length
    // appends the zeros.
    for (const std::size_t at : {std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
      if (at > t.size()) continue;
      expectCompactAlike(t.substr(0, at) + "000" + t.substr(at));
      expectCompactAlike(t.substr(0, at) + manyZeros + t.substr(at));
      // Zeros both inside and at the end: trailing zeros multiply the value, so the compact text
      // must keep enough of them to overflow in the same way.
      expectCompactAlike(t.substr(0, at) + manyZeros + t.substr(at) + manyZeros);
    }
  }
}

// Exhaustive over every text of up to four characters from an alphabet covering space, digits, a
// letter digit, prefixes, signs and a non-digit letter.
TEST(CompactInput, IsTakenAsEveryShortTextOfTheParsesCharacters) {
  // Every text of up to four of the characters the parse tells apart.
  const std::string alphabet = " 0129x$+-Fg";
  // Builds the texts length by length: `from` and `to` mark the texts of the previous length, and
  // each of them gets every character appended. That gives 1 + 11 + 121 + 1331 + 14641 = 16105
  // texts.
  std::vector<std::string> texts{""};
  for (std::size_t length = 1, from = 0; length <= 4; ++length) {
    const std::size_t to = texts.size();
    for (std::size_t i = from; i < to; ++i)
      for (const char c : alphabet) texts.push_back(texts[i] + c);
    from = to;
  }
  for (const std::string& text : texts) {
    expectCompactAlike(text);
    // Forty appended zeros push any nonzero value past 32 bits, and twenty leading zeros must be
    // passed over; both versions are checked alongside the plain text.
    expectCompactAlike(text + std::string(40, '0'));
    expectCompactAlike(std::string(20, '0') + text);
  }
}

}  // namespace
