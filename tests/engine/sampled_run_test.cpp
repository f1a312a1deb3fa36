// Points of a run taken without its boxes, against the plain loop and the known
// ends of runs.
#include "series/engine/sampled_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "series/engine/step.h"
#include "series/numbers/bits.h"

namespace {

using series::RunPoint;

TEST(SampledRun, PointsAreThoseOfThePlainLoop) {
  // Exact steps below the tenth report point, reports and steps after them above.
  const std::vector<std::uint64_t> at{1,          2,          10,         999'999,
                                      1'000'000,  9'999'999,  10'000'000, 10'000'001,
                                      25'000'000, 30'000'000, 30'000'007};
  const std::vector<RunPoint> points = series::pointsOfRun(at);
  ASSERT_EQ(points.size(), at.size());
  double s = 0;
  std::uint64_t n = 0;
  for (std::size_t i = 0; i < at.size(); ++i) {
    while (n < at[i]) s = series::addTerm(s, ++n);
    EXPECT_EQ(points[i].n, at[i]);
    EXPECT_EQ(series::bitsOf(points[i].s), series::bitsOf(s)) << "n = " << at[i];
  }
}

TEST(SampledRun, PointsEndAtTheFinish) {
  // a = 15 finishes at n = 1 835 421: nothing after it.
  const std::vector<RunPoint> points = series::pointsOfRun({1'000'000, 1'835'421, 2'000'000}, 15);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[1].n, 1'835'421u);
  EXPECT_GT(points[1].s, 15);
}

struct Finish {
  double a;
  std::uint64_t n;  // 0: never
};

TEST(SampledRun, FinishesAreTheRunsOwn) {
  const Finish cases[] = {
      {1, 2},  {15, 1'835'421}, {22, 2'012'783'315}, {23, 5'471'312'308}, {34, 264'290'674'461'520},
      {35, 0}, {11358, 0}};
  for (const Finish& c : cases) {
    const auto finish = series::finishOfRun(c.a);
    if (c.n == 0) {
      EXPECT_FALSE(finish.has_value()) << "a = " << c.a;
    } else {
      ASSERT_TRUE(finish.has_value()) << "a = " << c.a;
      EXPECT_EQ(finish->n, c.n) << "a = " << c.a;
      EXPECT_GT(finish->s, c.a);
    }
  }
}

TEST(SampledRun, StallIsWhereSLastChanges) {
  const RunPoint stall = series::stallOfRun();
  EXPECT_EQ(stall.n, 281'337'604'833'295u);
  const std::vector<RunPoint> around =
      series::pointsOfRun({stall.n - 1, stall.n, stall.n + 1, 18'446'744'073'700'000'000u});
  ASSERT_EQ(around.size(), 4u);
  EXPECT_NE(around[0].s, stall.s);
  EXPECT_EQ(around[1].s, stall.s);
  EXPECT_EQ(around[2].s, stall.s);
  EXPECT_EQ(around[3].s, stall.s);  // the last report point below 2^64
}

}  // namespace
