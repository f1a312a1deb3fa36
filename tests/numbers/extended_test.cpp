// The extended values of the program's own, with results that hold on every
// machine: exact conversions, the rounding of sums, ln and e^x at known values and
// at inputs whose rounding is hard to decide, and the estimate built from them.
// (tests/extended_reference_test.cpp compares a million more with MPFR.)
#include "series/numbers/extended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <random>
#include <string>

#include "series/engine/step.h"
#include "series/numbers/bits.h"
#include "series/numbers/format.h"
#include "series/numbers/log_exp.h"
#include "series/numbers/log_exp_detail.h"
#include "series/run/report.h"
#include "support/extended_literal.h"
#include "support/test_names.h"

namespace {

using series::Extended;
using testing_support::ext;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

Extended value(std::uint64_t m, std::int32_t e, bool negative = false) {
  return {m, e, negative, Extended::Kind::Finite};
}

TEST(Extended, DoublesConvertExactlyBothWays) {
  for (double x : {1.0, -1.5, 0x1.fffffffffffffp+1023, 0x1p-1022, 0x1p-1074, 0x1.8p-1060,
                   14.392726722864781}) {
    EXPECT_EQ(Extended::fromDouble(x).toDouble(), x) << x;
  }
  EXPECT_EQ(Extended::fromDouble(1.0), value(kTop, -63));
  EXPECT_EQ(Extended::fromDouble(0x1p-1074), value(kTop, -1137));  // subnormal, normalized
  EXPECT_EQ(Extended::fromDouble(-0.0), value(0, 0, true));
  EXPECT_EQ(Extended::fromDouble(-INFINITY), Extended::infinity(true));
  EXPECT_EQ(Extended::fromDouble(NAN).kind, Extended::Kind::NaN);
  EXPECT_EQ(Extended::fromUnsigned(UINT64_MAX), value(UINT64_MAX, 0));
  EXPECT_EQ(Extended::fromInteger(INT64_MIN), value(kTop, 0, true));
}

TEST(Extended, ToDoubleRoundsToNearestEven) {
  struct Case {
    Extended x;
    double expected;
  };
  for (const Case& c : {
           Case{value(kTop | 0x400, -63), 1.0},                // a tie, to the even 1
           Case{value(kTop | 0xC00, -63), 1.0 + 0x1p-51},      // a tie, to even upwards
           Case{value(kTop | 0x401, -63), 1.0 + 0x1p-52},      // just above the tie
           Case{value(UINT64_MAX, -64), 1.0},                  // carries into the next binade
           Case{value(UINT64_MAX, 960), INFINITY},             // rounds past the largest double
           Case{value(kTop, -1138), 0.0},                      // half the smallest subnormal: even
           Case{value(kTop | 1, -1138), 0x1p-1074},            // above it
           Case{value(kTop | (kTop >> 1), -1137), 0x1p-1073},  // 1.5 subnormals: even
       }) {
    EXPECT_EQ(series::bitsOf(c.x.toDouble()), series::bitsOf(c.expected)) << c.expected;
  }
}

TEST(Extended, SumsRoundToNearestEvenAt64Bits) {
  struct Case {
    const char* what;
    Extended x, y, sum;
  };
  for (const Case& c : {
           Case{"tie, down to even", value(kTop, 0), value(kTop, -64), value(kTop, 0)},
           Case{"tie, up to even", value(kTop | 1, 0), value(kTop, -64), value(kTop | 2, 0)},
           Case{"above the tie by a far bit", value(kTop, 0), value(kTop | 1, -64),
                value(kTop | 1, 0)},
           Case{"carry out, then a tie", value(UINT64_MAX, 0), value(kTop, -63), value(kTop, 1)},
           Case{"carry out of every bit", value(UINT64_MAX, 0), value(kTop, -64), value(kTop, 1)},
           Case{"tiny addend", value(kTop, 0), value(kTop, -200), value(kTop, 0)},
           Case{"tiny subtrahend", value(kTop, 0), value(kTop, -200, true), value(kTop, 0)},
           Case{"a quarter below 2^63: a tie, to the even 2^63", value(kTop, 0),
                value(kTop, -65, true), value(kTop, 0)},
           Case{"cancellation, exact", value(kTop | 5, 0), value(kTop | 4, 0, true),
                value(kTop, -63)},
           Case{"cancellation to zero", value(kTop, 3), value(kTop, 3, true), value(0, 0)},
           Case{"just past that tie, by a bit far below", value(kTop, 0),
                value(kTop | 1, -65, true), value(UINT64_MAX, -1)},
       }) {
    EXPECT_EQ(series::add(c.x, c.y), c.sum) << c.what;
    EXPECT_EQ(series::add(c.y, c.x), c.sum) << c.what << ", swapped";
    EXPECT_EQ(series::subtract(c.x, series::negate(c.y)), c.sum) << c.what << ", subtracted";
  }
  EXPECT_EQ(series::add(value(0, 0, true), value(0, 0, true)), value(0, 0, true));
}

TEST(Extended, ValuesOrderBySignAndMagnitude) {
  const Extended values[] = {Extended::fromDouble(-2),   Extended::fromDouble(-1),
                             Extended::fromDouble(-0.0), Extended::fromDouble(0x1p-1074),
                             Extended::fromDouble(1),    value(kTop | 1, -63)};
  for (std::size_t i = 0; i + 1 < std::size(values); ++i) {
    EXPECT_TRUE(series::compareValues(values[i], values[i + 1]) < 0) << i;
    EXPECT_TRUE(series::compareValues(values[i + 1], values[i]) > 0) << i;
  }
  EXPECT_TRUE(series::compareValues(Extended::fromDouble(-0.0), Extended{}) == 0);
}

struct FunctionCase {
  const char* what;
  Extended x, result;  // results from MPFR, correctly rounded
};

void PrintTo(const FunctionCase& c, std::ostream* os) { *os << c.what; }

std::string functionCaseName(const ::testing::TestParamInfo<FunctionCase>& info) {
  return testing_support::describedName(info.param.what);
}

// The run-time precisions ln and e^x fall back to where the compiled ones do not
// decide, forced: from the first precision on (2 limbs), so that the hard cases
// need doublings there too, and from beyond the compiled ones (32 limbs).
constexpr int kRunTimeLimbs[] = {2, 32};

class Ln : public ::testing::TestWithParam<FunctionCase> {};
TEST_P(Ln, IsCorrectlyRounded) {
  const FunctionCase& c = GetParam();
  EXPECT_EQ(series::ln(c.x), c.result);
  for (const int limbs : kRunTimeLimbs) {
    EXPECT_EQ(series::detail::lnAtRunTimePrecision(c.x, limbs), c.result) << limbs << " limbs";
  }
}
INSTANTIATE_TEST_SUITE_P(
    Values, Ln,
    ::testing::Values(
        FunctionCase{"ln 1", Extended::fromUnsigned(1), Extended{}},
        FunctionCase{"ln 2", Extended::fromUnsigned(2), value(0xb17217f7d1cf79acull, -64)},
        FunctionCase{"ln 10^6", Extended::fromUnsigned(1000000), value(0xdd0c54cc7ffd0222ull, -60)},
        FunctionCase{"ln (2^64 - 1)", Extended::fromUnsigned(UINT64_MAX),
                     value(0xb17217f7d1cf79acull, -58)},
        // Whole numbers whose ln lies within 2^-20 ulp of a rounding boundary.
        FunctionCase{"hard 7141435640", value(0xd4d4d47c00000000ull, -31),
                     value(0xb58370a091252015ull, -59)},
        FunctionCase{"hard 332663854540321638", value(0x93bb806bef9e6cc0ull, -5),
                     value(0xa16235f349cb9d48ull, -58)},
        FunctionCase{"hard 16767026", value(0xffd8320000000000ull, -40),
                     value(0x8514537119234bc0ull, -59)}),
    functionCaseName);

class Exp : public ::testing::TestWithParam<FunctionCase> {};
TEST_P(Exp, IsCorrectlyRounded) {
  const FunctionCase& c = GetParam();
  EXPECT_EQ(series::exponential(c.x), c.result);
  for (const int limbs : kRunTimeLimbs) {
    EXPECT_EQ(series::detail::exponentialAtRunTimePrecision(c.x, limbs), c.result)
        << limbs << " limbs";
  }
}
INSTANTIATE_TEST_SUITE_P(
    Values, Exp,
    ::testing::Values(
        FunctionCase{"e^0", Extended{}, Extended::fromUnsigned(1)},
        FunctionCase{"e^1", Extended::fromUnsigned(1), value(0xadf85458a2bb4a9bull, -62)},
        // Inputs whose result lies within 2^-20 ulp of a rounding boundary; the last
        // two pass it by 2^-67 and 2^-28 ulp, beyond what the first precision decides.
        FunctionCase{"hard 54.1189", value(0xd879c4274ec4dabfull, -58),
                     value(0x87067d13b60b446cull, 15)},
        FunctionCase{"hard -10439.86", value(0xa31f6fd80c7e61d5ull, -50, true),
                     value(0xb0e8f746f26fde71ull, -15125)},
        FunctionCase{"hard -0.4747", value(0xf30d4a7c11d4195cull, -65, true),
                     value(0x9f3fa5f6f26bb18aull, -64)},
        FunctionCase{"hard -2^-65", value(kTop, -128, true), value(kTop, -63)},
        FunctionCase{"hard 6.69e-14", value(0x96b4380000000000ull, -107),
                     value(0x8000000000096b44ull, -63)},
        // The ends of the range: the largest t whose e^t is finite, the next one
        // up; the last t whose e^t lies below 2^-16382, the next one.
        FunctionCase{"largest finite", value(0xb17217f7d1cf79abull, -50),
                     value(0xffffffffffffcd87ull, 16320)},
        FunctionCase{"overflow", value(0xb17217f7d1cf79acull, -50), Extended::infinity()},
        FunctionCase{"flushed to zero", value(0xb16c8c671210eb30ull, -50, true), Extended{}},
        FunctionCase{"smallest kept", value(0xb16c8c671210eb2full, -50, true),
                     value(0x8000000000001f91ull, -16445)}),
    functionCaseName);

// The run-time precisions give the compiled ones' results everywhere, not only at
// the cases above: over random arguments of ln across the whole range and of e^x
// up to where it overflows.
TEST(LnAndExp, RunTimePrecisionsRoundAsTheCompiledOnes) {
  std::mt19937_64 random(0x1e);
  for (int i = 0; i < 400; ++i) {
    const std::uint64_t m = random() | kTop;
    // 2^-16000 <= x < 2^16000.
    const Extended x = value(m, static_cast<std::int32_t>(random() % 32000) - 16000 - 63);
    ASSERT_EQ(series::detail::lnAtRunTimePrecision(x, 2), series::ln(x)) << x.exponent;
    // 2^-80 <= |t| < 2^13, below the overflow at 11356.5.
    const Extended t = value(m, static_cast<std::int32_t>(random() % 94) - 144, random() % 2 == 0);
    ASSERT_EQ(series::detail::exponentialAtRunTimePrecision(t, 2), series::exponential(t))
        << t.toDouble();
  }
}

TEST(Estimate, EachOperationRoundsToTheExtendedFormat) {
  // The first report of a = 42: ln 10^6 + (42 - s) and e^ of it, each correctly
  // rounded, give 976 531 922 181 843 599.5, shown as ...600.
  double s = 0;
  for (std::uint64_t n = 1; n <= 1000000; ++n) s = series::addTerm(s, n);
  ASSERT_EQ(s, 14.392726722864781);
  const Extended estimate = series::estimatedFinish(42, 1000000, s);
  EXPECT_EQ(estimate, ext("976531922181843599.5"));
  EXPECT_EQ(series::pattern(series::kPatternEstimate, estimate), "976 531 922 181 843 600");
}

TEST(Step, ShortPathAgreesWithTheGeneralSum) {
  // addReciprocal keeps the usual case on a path of its own; the general sum and
  // rounding define it.
  std::mt19937_64 rng(2026);
  for (int i = 0; i < 300000; ++i) {
    const int bits = 1 + static_cast<int>(rng() % 64);
    const std::uint64_t n = (rng() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1));
    // s over many binades, often at the edge of one.
    double s = std::ldexp(1.0 + static_cast<double>(rng() >> 12) * 0x1p-52,
                          static_cast<int>(rng() % 80) - 40);
    if (i % 4 == 0) s = std::nextafter(std::ldexp(1.0, static_cast<int>(rng() % 12)), 0.0);
    const Extended r = series::reciprocal(n);
    ASSERT_EQ(series::bitsOf(series::addReciprocal(s, r)),
              series::bitsOf(series::add(Extended::fromDouble(s), r).toDouble()))
        << s << " + 1/" << n;
  }
}

}  // namespace
