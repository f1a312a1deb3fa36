// REIHE_CHECK (series/numbers/checked.h) on the preconditions of the numbers and
// the kernels: in the checked builds (sanitizer, fuzz, debug) a broken one ends the
// process with the condition it broke; in the others a check is not even
// evaluated, so that it costs them nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "series/engine/bulk_kernels.h"
#include "series/numbers/big_uint.h"
#include "series/numbers/checked.h"
#include "series/numbers/decimal_digits.h"
#include "series/numbers/extended.h"
#include "series/numbers/log_exp.h"
#include "series/numbers/wide_int.h"

namespace {

using series::Extended;

#if defined(REIHE_CHECKS)

// One broken precondition: a label for failure messages, a call that breaks it, and the text
// EXPECT_DEATH looks for, as a regular expression, in the dying process's stderr.
struct BrokenPrecondition {
  const char* what;
  std::function<void()> call;
  const char* condition;  // a part of the condition the message names
};

TEST(ChecksDeathTest, BrokenPreconditionsEndTheProcess) {
  // The "threadsafe" style runs each death test in a freshly re-executed copy of the test binary
  // instead of a plain fork of this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  namespace k = series::kernels;
  const BrokenPrecondition cases[] = {
      {"a quotient beyond 64 bits",
       [] {
         std::uint64_t r;
         // With 7 as the high word and 7 as the divisor, the quotient would be 2^64, one past what
         // fits in 64 bits.
         series::wide::divide(7, 0, 7, r);
       },
       "hi < d"},
      {"the same in the fallback",
       [] {
         std::uint64_t r;
         series::wide::divideBitByBit(8, 0, 7, r);
       },
       "hi < d"},
      {"an integer beyond its limbs",
       [] {
         series::BigUint b(1);
         // Starting from 1, the loop does kMaxLimbs + 1 multiplies by 2^64 - 1, one more than the
         // limb bound allows.
         for (int i = 0; i <= series::BigUint::kMaxLimbs; ++i) b.multiply(~std::uint64_t{0});
       },
       "size_ < kMaxLimbs"},
      {"a sum with NaN", [] { series::add(Extended::fromUnsigned(1), Extended::nan()); },
       "isFinite"},
      {"a significand without its top bit",
       [] {
         // A significand of 1 lacks bit 63, which the well-formedness check requires.
         series::add(Extended::fromUnsigned(1), Extended{1, 0});
       },
       "isWellFormed"},
      {"ln of a negative number", [] { series::ln(Extended::fromInteger(-2)); }, "!x.negative"},
      {"the digits of infinity", [] { series::decimalDigits18(Extended::infinity()); },
       "withinABinadeOfTheRange"},
      {"ln beyond the range",
       [] {
         series::ln(Extended{std::uint64_t{1} << 63, 16400});
       },
       "withinABinadeOfTheRange"},
      {"steps from n = 1/2",
       [] {
         std::uint64_t out[1];
         k::portable().blockSums(0.5, 0x1p30, 1, out);
       },
       "stepsInRange"},
      {"a ratio beyond the largest",
       [] {
         std::uint64_t out[8];
         k::portable().increments(1000, 0x1p50, 8, out);
       },
       "stepsInRange"},
      {"class ends down to level 0",
       [] {
         std::uint64_t sums[1], ends[8], halfEnds[8];
         std::uint8_t halfway[1];
         k::portable().classEnds(std::uint64_t{1} << 60, 8, 0, 1, sums, ends, halfEnds, halfway,
                                 false);
       },
       "classEndsInRange"},
  };
  for (const BrokenPrecondition& c : cases) {
    // Appending c.what names the failing case, since every case shares this one line.
    EXPECT_DEATH(c.call(), c.condition) << c.what;
  }
}

#else

TEST(Checks, AreNotEvaluatedInTheOtherBuilds) {
  int evaluated = 0;
  // The increment is a side effect, so evaluated staying 0 proves that the condition was never
  // run.
  REIHE_CHECK(++evaluated > 0);
  EXPECT_EQ(evaluated, 0);
}

#endif

}  // namespace
