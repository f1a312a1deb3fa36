// The runs find their report points by number; these tests hold the numbering to
// the literal frac(n / step) test over the whole range of n a run can reach.
#include "series/report_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using series::isReportPointLiteral;
namespace ri = series::report_index;

bool isReportPointExact(std::uint64_t n) {
  return n != 0 && (n < 10'000'000 ? n % 1'000'000 == 0 : n % 10'000'000 == 0);
}

long double ld(std::uint64_t n) { return static_cast<long double>(n); }

TEST(ReportPoints, NumberingWalksTheSmallThenTheLargeSteps) {
  for (std::uint64_t k = 1; k <= 9; ++k) EXPECT_EQ(ri::point(k), k * 1'000'000);
  for (std::uint64_t k = 10; k <= 12; ++k) EXPECT_EQ(ri::point(k), (k - 9) * 10'000'000);
  for (std::uint64_t k : {std::uint64_t{1}, std::uint64_t{9}, std::uint64_t{10}, std::uint64_t{11},
                          std::uint64_t{12345}, ri::kLast}) {
    EXPECT_EQ(ri::countUpTo(ri::point(k)), k);
    EXPECT_EQ(ri::countUpTo(ri::point(k) - 1), k - 1);
    EXPECT_EQ(ri::pointAsExtended(k), static_cast<long double>(ri::point(k)));
  }
}

TEST(ReportPoints, LiteralTestAgreesWithExactDivisibilityEverywhere) {
  std::mt19937_64 rng(12345);
  const std::uint64_t top = UINT64_MAX;
  for (int i = 0; i < 200000; ++i) {
    // Around multiples of the steps, across the range up to 2^64.
    const std::uint64_t step = (i % 2) ? 1'000'000 : 10'000'000;
    const std::uint64_t k = (i % 3 == 0) ? rng() % 100 : rng() % (top / step);
    const std::uint64_t offset = rng() % 5;
    for (std::uint64_t n : {k * step + offset, k * step - offset, rng()}) {
      if (n == 0) continue;
      ASSERT_EQ(isReportPointLiteral(ld(n)), isReportPointExact(n)) << n;
      // n is a point exactly when the count of points steps up at it.
      ASSERT_EQ(ri::countUpTo(n) - ri::countUpTo(n - 1) == 1, isReportPointExact(n)) << n;
    }
  }
}

TEST(ReportPoints, NoPointAtOrPastTwoToTheSixtyFour) {
  const long double twoTo64 = 18446744073709551616.0L;
  const long double lastPoint = ld(18446744073700000000ull);
  EXPECT_TRUE(isReportPointLiteral(lastPoint));
  EXPECT_FALSE(isReportPointLiteral(twoTo64));
  // The extended n stops at 2^64 (2^64 + 1 rounds back to it): never reached.
  EXPECT_EQ(twoTo64 + 1, twoTo64);
  EXPECT_EQ(ri::point(ri::kLast), 18446744073700000000ull);
  EXPECT_GT(ri::pointAsExtended(ri::kLast + 1), twoTo64);
}

}  // namespace
