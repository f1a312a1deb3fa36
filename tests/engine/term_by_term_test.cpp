// The run taken term by term against the exact step: the same s after every
// number of steps, in one call or in many, across the places where the increments
// change (class ends, halfway classes, binade edges, the stall), and the same
// reports as the fast run.
#include "series/engine/term_by_term.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <ostream>

#include "series/engine/sampled_run.h"
#include "series/engine/step.h"
#include "series/numbers/bits.h"
#include "series/run/series_run.h"
#include "support/run_end_outcome.h"
#include "support/step_cases.h"
#include "support/test_names.h"
#include "support/trace_compare.h"

namespace {

using series::bitsOf;
using series::RunPoint;
using testing_support::expectSameTrace;
using testing_support::trace;

constexpr double kNever = std::numeric_limits<double>::infinity();

// The step the run is defined by: the x87's where this machine has one.
double referenceStep(double s, std::uint64_t n) {
#if REIHE_STEP_HAVE_X87
  return step_cases::x87Step(s, n);
#else
  return series::addTerm(s, n);
#endif
}

// Exact steps from `from` up to n == limit or the first s above a.
RunPoint referenceSteps(RunPoint at, std::uint64_t limit, double a) {
  while (at.n < limit) {
    at.n += 1;
    at.s = referenceStep(at.s, at.n);
    if (at.s > a) break;
  }
  return at;
}

TEST(TermByTerm, TrajectoryFromOneInPiecesOfEveryLength) {
#if REIHE_STEP_HAVE_X87
  ASSERT_TRUE(step_cases::x87RoundsToNearest());
#endif
  // Pieces of changing length, so that the kernels' chunks start anywhere.
  const std::uint64_t lengths[] = {1, 3, 64, 511, 512, 513, 4099, 100'003, 1'000'000};
  constexpr std::uint64_t kSteps = 10'000'000;
  RunPoint got, want;
  for (std::size_t k = 0; got.n < kSteps; ++k) {
    const std::uint64_t limit = std::min(kSteps, got.n + lengths[k % std::size(lengths)]);
    got = series::addTermsUpTo(got, limit, kNever);
    want = referenceSteps(want, limit, kNever);
    ASSERT_EQ(got.n, limit);
    ASSERT_EQ(bitsOf(got.s), bitsOf(want.s)) << "n = " << got.n;
  }
}

struct Crossing {
  const char* what;
  RunPoint from;
  std::uint64_t steps;
  double a = kNever;
};

void PrintTo(const Crossing& c, std::ostream* os) { *os << c.what; }

class TermByTermCrossing : public ::testing::TestWithParam<Crossing> {};

// States the run reaches only after hours or weeks at this pace; a step depends
// only on n and s, so a synthetic state shows the same arithmetic.
TEST_P(TermByTermCrossing, OneCallManyCallsAndExactStepsAgree) {
  const Crossing& c = GetParam();
  const std::uint64_t limit = c.from.n + c.steps;
  const RunPoint want = referenceSteps(c.from, limit, c.a);
  const RunPoint once = series::addTermsUpTo(c.from, limit, c.a);
  EXPECT_EQ(once.n, want.n);
  EXPECT_EQ(bitsOf(once.s), bitsOf(want.s)) << once.s << " against " << want.s;
  // One step a call: every step through the kernels' and the classes' paths alone.
  RunPoint single = c.from;
  while (single.n < limit && !(single.s > c.a)) {
    const RunPoint next = series::addTermsUpTo(single, single.n + 1, c.a);
    ASSERT_EQ(bitsOf(next.s), bitsOf(referenceStep(single.s, next.n))) << "n = " << next.n;
    single = next;
  }
  EXPECT_EQ(single.n, want.n);
  EXPECT_EQ(bitsOf(single.s), bitsOf(want.s));
}

INSTANTIATE_TEST_SUITE_P(
    States, TermByTermCrossing,
    // In ulps of s, 1/n is r = 2^(52-e) / n: a class of m ulps ends where r falls
    // to m - 1/2 + 1/4096, the halfway class after it where r falls to m - 1/2 -
    // 1/4096. The states lie 200 000 steps before such places, with even and odd s.
    ::testing::Values(
        Crossing{"s in [1, 2), no closed form", {1'000'000, 1.5}, 400'000},
        Crossing{"s in [16, 32), 2800 ulps a step", {100'000'000'000, 25.9}, 400'000},
        Crossing{"into halfway 6.5", {43302216135468u - 200'000, 31.0}, 400'000},
        Crossing{"into halfway 6.5 odd",
                 {43302216135468u - 200'000, std::nextafter(31.0, 32.0)},
                 400'000},
        Crossing{"out of halfway 6.5", {43305469128454u - 200'000, 31.0}, 400'000},
        Crossing{"edge at 32", {43'000'000'000'000u, 32.0 - std::ldexp(57.0, 4 - 52)}, 400'000},
        Crossing{"edge at 64", {120'000'000'000'000u, 64.0 - std::ldexp(40.0, 5 - 52)}, 400'000},
        Crossing{"into halfway 0.5", {281337604833295u - 200'000, 33.5}, 400'000},
        Crossing{"into halfway 0.5 odd",
                 {281337604833295u - 200'000, std::nextafter(33.5, 64.0)},
                 400'000},
        Crossing{"into the stall", {281612482805776u - 200'000, 33.5}, 400'000},
        Crossing{"into the stall odd",
                 {281612482805776u - 200'000, std::nextafter(33.5, 64.0)},
                 400'000},
        Crossing{"s in [2, 4) at large n", {5'000'000'000'000u, 3.5}, 400'000},
        Crossing{"across 2^53, where n leaves the doubles",
                 {(std::uint64_t{1} << 53) - 200'000, 30.5},
                 400'000},
        Crossing{"finish in a halfway class",
                 {43302216135468u - 200'000, 31.0},
                 400'000,
                 31.0 + std::ldexp(2'050'001.0, 4 - 52)},
        Crossing{"finish within a block", {100'000'000'000, 25.9}, 400'000, 25.9000001}),
    [](const ::testing::TestParamInfo<Crossing>& info) {
      return testing_support::identifier(info.param.what);
    });

// The run with its reports, against the fast run, which the plain loop holds to.
TEST(StepByStepRun, ReportsLikeTheFastRunForEveryBoundUpTo19) {
  for (int a = -3; a <= 19; ++a) {
    SCOPED_TRACE(a);
    expectSameTrace(trace(series::runFast, a), trace(series::runStepByStep, a));
  }
}

TEST(StepByStepRun, FinishOnAReportPointReportsTwiceAndStopThereStillFinishes) {
  // s one step before n = 10^8 as a bound: the step to 10^8 passes it.
  const RunPoint from{99'000'000, 20.0};
  const double a = series::addTermsUpTo(from, 100'000'000 - 1, kNever).s;
  const testing_support::Trace plain = trace(series::runPlainSteps, a, from),
                               stepped = trace(series::runStepByStep, a, from);
  expectSameTrace(plain, stepped);
  ASSERT_GE(stepped.reports.size(), 2u);
  EXPECT_EQ(stepped.reports[stepped.reports.size() - 2].n, 100'000'000u);
  expectSameTrace(trace(series::runPlainSteps, a, from, 100'000'000),
                  trace(series::runStepByStep, a, from, 100'000'000));
}

TEST(StepByStepRun, StopsAtTheReportWhereStopCameAndFreezesAtTwoToTheSixtyFour) {
  const testing_support::Trace stopped = trace(series::runStepByStep, 40, {}, 30'000'000);
  EXPECT_EQ(stopped.outcome, series::RunOutcome::Stopped);
  ASSERT_FALSE(stopped.reports.empty());
  EXPECT_EQ(stopped.reports.back().n, 30'000'000u);
  // The last steps below 2^64, then the end where nothing changes any more.
  const RunPoint late{UINT64_MAX - 100'000, 34.1211257254267};
  const testing_support::Trace frozen = trace(series::runStepByStep, 40, late);
  EXPECT_EQ(frozen.outcome, series::RunOutcome::Frozen);
  expectSameTrace(trace(series::runPlainSteps, 40, late), frozen);
}

// The same runs with the stretches between reports summed on worker threads.
template <int kThreads>
series::RunEnd onThreads(double a, double startMs, series::RunView& view, const bool& stop,
                         RunPoint from) {
  return series::runStepByStepOnThreads(kThreads, a, startMs, view, stop, from);
}

TEST(StepByStepOnThreads, EveryReportAsOnOneThreadForEveryBoundUpTo19) {
  for (int a = -3; a <= 19; ++a) {
    SCOPED_TRACE(a);
    const testing_support::Trace one = trace(series::runStepByStep, a);
    expectSameTrace(one, trace(onThreads<2>, a));
    expectSameTrace(one, trace(onThreads<7>, a));
  }
}

struct ThreadedState {
  const char* what;
  RunPoint from;
  // A bound the run never reaches, whose estimates are finite.
  double a = series::kNeverReached;
  std::uint64_t stopAt = UINT64_MAX;
};

void PrintTo(const ThreadedState& c, std::ostream* os) { *os << c.what; }

class StepByStepOnThreadsFrom : public ::testing::TestWithParam<ThreadedState> {};

// Where a sum summed ahead must not be joined: s crosses a binade's top or a inside
// the stretch, the start is odd before a halfway class, n leaves the doubles.
TEST_P(StepByStepOnThreadsFrom, TheReportsOfOneThread) {
  const ThreadedState& c = GetParam();
  expectSameTrace(trace(series::runStepByStep, c.a, c.from, c.stopAt),
                  trace(onThreads<4>, c.a, c.from, c.stopAt));
}

INSTANTIATE_TEST_SUITE_P(
    States, StepByStepOnThreadsFrom,
    ::testing::Values(
        // 2^48 / 10^9 ulps a step, 2.8e12 a stretch: the top of [16, 32) 5 and 60
        // stretches ahead, a 5.5 ahead.
        ThreadedState{"across 32 within reach",
                      {1'000'000'000, 32.0 - 0x1p-48 * 1.4e13},
                      series::kNeverReached,
                      1'100'000'000},
        ThreadedState{"across 32 after the threads began",
                      {1'000'000'000, 32.0 - 0x1p-48 * 1.7e14},
                      series::kNeverReached,
                      1'800'000'000},
        ThreadedState{"into halfway 6.5 odd",
                      {43302216135468u - 30'000'000, std::nextafter(31.0, 32.0)},
                      series::kNeverReached,
                      43302216135468u + 30'000'000},
        ThreadedState{"a inside a stretch", {1'000'000'000, 25.0}, 25.0 + 0x1p-48 * 1.55e13},
        ThreadedState{"a on a report point's step",
                      {1'000'000'000, 25.0},
                      series::addTermsUpTo({1'000'000'000, 25.0}, 1'300'000'000 - 1, kNever).s},
        ThreadedState{"across 2^53",
                      {(std::uint64_t{1} << 53) - 60'000'000, 30.5},
                      series::kNeverReached,
                      (std::uint64_t{1} << 53) + 30'000'000},
        ThreadedState{"to the freeze at 2^64", {UINT64_MAX - 30'000'000, 34.1211257254267}}),
    [](const ::testing::TestParamInfo<ThreadedState>& info) {
      return testing_support::identifier(info.param.what);
    });

TEST(StepByStepOnThreads, StopsAtTheReportWhereStopCame) {
  const testing_support::Trace stopped = trace(onThreads<3>, 40, {}, 30'000'000);
  EXPECT_EQ(stopped.outcome, series::RunOutcome::Stopped);
  ASSERT_FALSE(stopped.reports.empty());
  EXPECT_EQ(stopped.reports.back().n, 30'000'000u);
}

}  // namespace
