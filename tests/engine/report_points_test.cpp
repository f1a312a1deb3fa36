// The runs find their report points by number; these tests hold the numbering to
// the defined test, |frac(n / step)| < 1e-10 in extended precision, over the whole
// range of n a run can reach.
#include "series/engine/report_points.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

namespace rp = series::report_points;

bool isReportPointExact(std::uint64_t n) {
  return n != 0 && (n < 10'000'000 ? n % 1'000'000 == 0 : n % 10'000'000 == 0);
}

TEST(ReportPoints, NumberingWalksTheSmallThenTheLargeSteps) {
  for (std::uint64_t k = 1; k <= 9; ++k) EXPECT_EQ(rp::point(k), k * 1'000'000);
  for (std::uint64_t k = 10; k <= 12; ++k) EXPECT_EQ(rp::point(k), (k - 9) * 10'000'000);
  for (std::uint64_t k : {std::uint64_t{1}, std::uint64_t{9}, std::uint64_t{10}, std::uint64_t{11},
                          std::uint64_t{12345}, rp::kLast}) {
    EXPECT_EQ(rp::countUpTo(rp::point(k)), k);
    EXPECT_EQ(rp::countUpTo(rp::point(k) - 1), k - 1);
  }
  EXPECT_EQ(rp::point(rp::kLast), 18446744073700000000ull);
  EXPECT_EQ(rp::countUpTo(UINT64_MAX), rp::kLast);  // none after it below 2^64
}

// n around multiples of the steps, across the range up to 2^64, and anywhere.
template <class Check>
void aroundReportPoints(Check check) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t step = (i % 2) ? 1'000'000 : 10'000'000;
    const std::uint64_t k = (i % 3 == 0) ? rng() % 100 : rng() % (UINT64_MAX / step);
    const std::uint64_t offset = rng() % 5;
    for (std::uint64_t n : {k * step + offset, k * step - offset, rng()}) {
      if (n != 0) check(n);
    }
  }
}

TEST(ReportPoints, NumberingStepsUpExactlyAtTheMultiples) {
  aroundReportPoints([](std::uint64_t n) {
    ASSERT_EQ(rp::countUpTo(n) - rp::countUpTo(n - 1) == 1, isReportPointExact(n)) << n;
    ASSERT_EQ(rp::isPoint(n), isReportPointExact(n)) << n;
  });
}

TEST(ReportPoints, NextPointsAreTheExactOnes) {
  aroundReportPoints([](std::uint64_t n) {
    if (n > rp::point(rp::kLast)) {
      ASSERT_EQ(rp::pointAfter(n), UINT64_MAX) << n;
      return;
    }
    const std::uint64_t at = rp::point(rp::firstAtOrAfter(n));
    ASSERT_TRUE(at >= n && isReportPointExact(at) && rp::countUpTo(at - 1) < rp::firstAtOrAfter(n))
        << n;
    if (n < rp::point(rp::kLast)) {
      const std::uint64_t after = rp::pointAfter(n);
      ASSERT_TRUE(after > n && isReportPointExact(after) &&
                  rp::countUpTo(after - 1) == rp::countUpTo(n))
          << n;
    }
  });
  EXPECT_EQ(rp::firstAtOrAfter(1), 1u);
  EXPECT_EQ(rp::pointAfter(0), 1'000'000u);
  EXPECT_EQ(rp::pointAfter(rp::point(rp::kLast)), UINT64_MAX);  // none below 2^64
  EXPECT_EQ(rp::pointAfter(UINT64_MAX), UINT64_MAX);
}

// The defined test needs the 80-bit extended real, which the x87 unit has.
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
bool isReportPointAsDefined(long double n) {
  const long double q = n / (n >= 1e7L ? 1e7L : 1e6L);
  return std::fabs(q - std::trunc(q)) < 1e-10L;
}

TEST(ReportPoints, DefinedTestAgreesWithExactDivisibilityEverywhere) {
  aroundReportPoints([](std::uint64_t n) {
    ASSERT_EQ(isReportPointAsDefined(static_cast<long double>(n)), isReportPointExact(n)) << n;
  });
}

// The edge of the argument in report_points.h: the non-multiples nearest to a
// multiple where the quotient is largest, whose fraction is 10^-7 from a whole
// number before the quotient is rounded to 64 bits, and at most 2^-24 nearer after.
TEST(ReportPoints, RoundedQuotientsOfNonMultiplesStayFarFromWhole) {
  long double nearest = 1;
  for (std::uint64_t k = rp::kLast - 9; k >= rp::kLast - 100'000; --k) {
    for (const std::uint64_t n : {rp::point(k) - 1, rp::point(k) + 1}) {
      const long double q = static_cast<long double>(n) / 1e7L;
      const long double fraction = q - std::trunc(q);
      nearest = std::min({nearest, fraction, 1 - fraction});
    }
  }
  // The quotients' ulp there is 2^-23: 10^-7 rounds to 2^-23 itself.
  EXPECT_EQ(nearest, 0x1p-23L);
  EXPECT_GE(nearest, rp::kLeastFraction);
}

TEST(ReportPoints, NoPointAtOrPastTwoToTheSixtyFour) {
  const long double twoTo64 = 18446744073709551616.0L;
  EXPECT_TRUE(isReportPointAsDefined(18446744073700000000.0L));
  EXPECT_FALSE(isReportPointAsDefined(twoTo64));
  // The extended n stops at 2^64 (2^64 + 1 rounds back to it).
  EXPECT_EQ(twoTo64 + 1, twoTo64);
}
#endif

}  // namespace
