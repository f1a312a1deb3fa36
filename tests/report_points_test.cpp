// The run finds its report points with a counter; these tests hold it to the
// literal frac(n / step) test over the whole range of n a run can reach.
#include "series/report_points.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using series::isReportPointLiteral;
using series::nextReportPoint;

bool isReportPointExact(std::uint64_t n) {
  return n != 0 && (n < 10'000'000 ? n % 1'000'000 == 0 : n % 10'000'000 == 0);
}

long double ld(std::uint64_t n) { return static_cast<long double>(n); }

TEST(ReportPoints, CounterWalksTheSmallThenTheLargeSteps) {
  long double p = 0;
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(p = nextReportPoint(p), k * 1e6L);
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(p = nextReportPoint(p), k * 1e7L);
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
  EXPECT_GT(nextReportPoint(lastPoint), twoTo64);
}

}  // namespace
