#include "series/numbers/parse.h"

#include <gtest/gtest.h>

#include <ostream>

#include "support/test_names.h"

namespace {

using testing_support::spelledName;

struct Accepted {
  const char* text;
  std::int32_t value;
};

void PrintTo(const Accepted& c, std::ostream* os) {
  *os << ::testing::PrintToString(c.text) << " is " << c.value;
}

class ParseAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(ParseAccepts, GivesTheValue) {
  EXPECT_EQ(series::parseInt32(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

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

INSTANTIATE_TEST_SUITE_P(Cases, ParseRejects,
                         ::testing::Values("", " ", "abc", "4.5", "40 ", "2147483648",
                                           "-2147483649", "- 5", "+$28", "-$28", "-0x28", "$", "0x",
                                           "x", "+", "-", "\t40", "$100000000",
                                           "99999999999999999999", "4O", "$1G", "1e3", "0x-1"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return "text_" + spelledName(info.param);
                         });

}  // namespace
