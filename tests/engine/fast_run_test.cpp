// The fast run against the plain step loop: the same n and s, bit for bit, at
// every report point and at the finish.
#include "series/engine/fast_run.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <ostream>
#include <vector>

#include "series/engine/sampled_run.h"
#include "series/engine/step.h"
#include "series/engine/stepper.h"
#include "series/engine/term_by_term.h"
#include "series/run/errors.h"
#include "series/run/report.h"
#include "series/run/series_run.h"
#include "support/fake_view.h"
#include "support/run_end_outcome.h"
#include "support/test_names.h"
#include "support/trace_compare.h"

namespace {

using series::RunOutcome;
using series::RunPoint;
using testing_support::expectSameTrace;
using testing_support::FakeView;
using testing_support::kFastEngines;
using testing_support::Trace;
using testing_support::trace;

// On one thread and on several: up to 21 the runs cross into [16, 32) among the
// blocks of steps and finish there or among the classes walked.
TEST(FastRun, FinishesLikeThePlainLoopForEveryBoundUpTo21) {
  for (int a = -3; a <= 21; ++a) {
    SCOPED_TRACE(a);
    const Trace plain = trace(series::runPlainSteps, a);
    for (const auto& engine : kFastEngines) {
      SCOPED_TRACE(engine.name);
      expectSameTrace(plain, trace(engine.run, a));
    }
  }
}

TEST(FastRun, BoundFinishingOnAReportPointReportsTwice) {
  // s just before the 10^8th term: the finish falls on a report point.
  const Trace plain = trace(series::runPlainSteps, 0, {}, 99'000'000);
  ASSERT_FALSE(plain.reports.empty());
  double s = plain.reports.back().s;
  std::uint64_t n = plain.reports.back().n;
  while (n < 100'000'000 - 1) s = series::addTerm(s, n += 1);
  const Trace p = trace(series::runPlainSteps, s), f = trace(series::runFast, s);
  expectSameTrace(p, f);
  ASSERT_GE(f.reports.size(), 2u);
  EXPECT_EQ(f.reports.back().n, 100'000'000u);
  EXPECT_EQ(f.reports[f.reports.size() - 2].n, 100'000'000u);
  // "Stop" pressed during the report of that step: the finish test still follows.
  const Trace ps = trace(series::runPlainSteps, s, {}, 100'000'000),
              fs = trace(series::runFast, s, {}, 100'000'000);
  EXPECT_EQ(ps.outcome, RunOutcome::Finished);
  expectSameTrace(ps, fs);
  // One report earlier, it ends the run there.
  const Trace pe = trace(series::runPlainSteps, s, {}, 90'000'000),
              fe = trace(series::runFast, s, {}, 90'000'000);
  EXPECT_EQ(pe.outcome, RunOutcome::Stopped);
  expectSameTrace(pe, fe);
}

struct Region {
  const char* what;
  RunPoint from;
  std::uint64_t stopAt;  // report point to stop at
};

void PrintTo(const Region& r, std::ostream* os) { *os << r.what; }

class FastRunRegion : public ::testing::TestWithParam<Region> {};

// States the plain loop reaches only after hours or weeks; the arithmetic of a
// step depends only on n and s, so a synthetic state shows the same behaviour.
TEST_P(FastRunRegion, MatchesThePlainLoopReportForReport) {
  const Region& r = GetParam();
  const double a = 1000;  // above every start; its estimate stays finite
  const Trace plain = trace(series::runPlainSteps, a, r.from, r.stopAt);
  for (const auto& engine : kFastEngines) {
    SCOPED_TRACE(engine.name);
    expectSameTrace(plain, trace(engine.run, a, r.from, r.stopAt));
  }
}

INSTANTIATE_TEST_SUITE_P(
    States, FastRunRegion,
    // In ulps of s, 1/n is r = 2^(52-e) / n. A class of m ulps ends at r = m - 1/2 +
    // 1/4096, the halfway class after it at r = m - 1/2 - 1/4096; the states below
    // sit 5e7 terms before such boundaries, with even and odd s (the halfway steps
    // depend on the parity).
    ::testing::Values(
        // s in [16, 32) with about 2800 ulps a step: classes of 3.5e7 terms, halfway
        // stretches of 1.7e4.
        Region{"dense", {100'000'000'000, 25.9}, 100'000'000'000 + 200'000'000},
        // Classes of about 7 million ulps, summed ahead on threads: the pieces
        // that hold a report point are not joined (every report is seen).
        Region{"classes summed ahead", {40'000'000, 20.5}, 40'000'000 + 100'000'000},
        // 7 ulps a step, into the halfway stretch at 6.5, and out of it to 6.
        Region{"into halfway 6.5",
               {43302216135468u - 50'000'000, 31.0},
               43302216135468u + 100'000'000},
        Region{"into halfway 6.5 odd",
               {43302216135468u - 50'000'000, std::nextafter(31.0, 32.0)},
               43302216135468u + 100'000'000},
        Region{"out of halfway 6.5",
               {43305469128454u - 50'000'000, 31.0},
               43305469128454u + 100'000'000},
        // The binade edge of s at 32, crossed with increments of about 6 ulps.
        Region{"edge at 32",
               {43'000'000'000'000u, 32.0 - std::ldexp(57.0, 4 - 52)},
               43'000'000'000'000u + 30'000'000},
        // The edge at 64, crossed at about one ulp a step.
        Region{"edge at 64",
               {120'000'000'000'000u, 64.0 - std::ldexp(40.0, 5 - 52)},
               120'000'000'000'000u + 200'000'000},
        // The last increments: 1 ulp, the halfway stretch at 1/2, then s stands still.
        Region{"into halfway 0.5",
               {281337604833295u - 50'000'000, 33.5},
               281337604833295u + 100'000'000},
        Region{"into halfway 0.5 odd",
               {281337604833295u - 50'000'000, std::nextafter(33.5, 64.0)},
               281337604833295u + 100'000'000},
        Region{"into the stall",
               {281612482805776u - 50'000'000, 33.5},
               281612482805776u + 100'000'000},
        Region{"into the stall odd",
               {281612482805776u - 50'000'000, std::nextafter(33.5, 64.0)},
               281612482805776u + 100'000'000},
        // s in [2, 4) at large n: many ulps per step.
        Region{"low binade", {5'000'000'000'000u, 3.5}, 5'000'000'000'000u + 200'000'000},
        // The last report points below 2^64.
        Region{"near 2^64", {18446744073000000000u, 33.75}, 18446744073700000000u}),
    [](const ::testing::TestParamInfo<Region>& info) {
      return testing_support::identifier(info.param.what);
    });

TEST(FastRun, FreezesAtTwoToTheSixtyFour) {
  for (const auto& engine : kFastEngines) {
    SCOPED_TRACE(engine.name);
    FakeView view;
    bool stop = false;
    EXPECT_EQ(engine.run(40, 0, view, stop, {18446744073000000000u, 33.75}), RunOutcome::Frozen);
    ASSERT_FALSE(view.reports.empty());
    EXPECT_EQ(view.reports.back().n, 18446744073700000000u);
  }
}

TEST(FastRun, PassesOverReportsInBulkAndShowsTheLastOneWhenFrozen) {
  FakeView view;
  view.everyReport = false;
  bool stop = false;
  EXPECT_EQ(series::runFast(40, 0, view, stop, {280'000'000'000'000, 33.5}), RunOutcome::Frozen);
  ASSERT_EQ(view.reports.size(), 1u);
  EXPECT_EQ(view.reports[0].n, 18446744073700000000u);
  EXPECT_EQ(view.reports[0].En, "1.84467440737E19");  // 20 digits: general form
}

TEST(FastRun, ShowsTheWantedReportAndRefreshesWhenDue) {
  const Trace plain = trace(series::runPlainSteps, 40, {}, 30'000'000);
  ASSERT_FALSE(plain.reports.empty());
  for (const auto& engine : kFastEngines) {
    SCOPED_TRACE(engine.name);
    FakeView view;
    view.everyReport = false;
    view.wantedAt = 25'000'001;
    bool stop = false;
    int asked = 0;
    view.refresh = [&] { return ++asked == 2; };
    view.onReport = [&](const testing_support::ReportRecord& r) { stop = r.n >= 1'000'000'000; };
    ASSERT_EQ(engine.run(40, 0, view, stop, {}), RunOutcome::Stopped);
    ASSERT_GE(view.reports.size(), 2u);
    EXPECT_EQ(view.reports[0].n, 2'000'000u);   // the second pass over report points
    EXPECT_EQ(view.reports[1].n, 30'000'000u);  // the first report at or after 25 000 001
    EXPECT_EQ(view.reports[1].Es, plain.reports.back().Es);
  }
}

// Report points passed unseen in bulk, on threads in pieces of classes: each
// report a refresh shows is the run's own point, and the finish is the same.
TEST(FastRun, RefreshedReportsAreTheRunsOwnPointsOnEveryThreadCount) {
  for (const double a : {27.0, 34.0}) {
    const auto finish = series::finishOfRun(a);
    ASSERT_TRUE(finish);
    for (const auto& engine : kFastEngines) {
      SCOPED_TRACE(testing::Message() << engine.name << ", a = " << a);
      FakeView view;
      view.everyReport = false;
      int asked = 0;
      view.refresh = [&] { return ++asked % 3 == 0; };
      bool stop = false;
      ASSERT_EQ(engine.run(a, 0, view, stop, {}), RunOutcome::Finished);
      ASSERT_GE(view.reports.size(), 3u);
      std::vector<std::uint64_t> shown;
      for (std::size_t i = 0; i + 1 < view.reports.size(); ++i) {
        shown.push_back(view.reports[i].n);
      }
      const auto points = series::pointsOfRun(shown, a);
      ASSERT_EQ(points.size(), shown.size());
      for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(view.reports[i].s),
                  std::bit_cast<std::uint64_t>(points[i].s))
            << "n = " << shown[i];
      }
      EXPECT_EQ(view.reports.back().n, finish->n);
      EXPECT_EQ(view.reports.back().s, finish->s);
    }
  }
}

// The run of the view's input at once on `threads` threads, its reports passed
// over but for the last one.
series::RunEnd runQuietly(FakeView& view, int threads) {
  view.everyReport = false;
  bool stop = false;
  return series::runSeries(view, stop, series::Pace::FastForward, threads);
}

TEST(FastRun, QuietRunFinishesWithOneReport) {
  for (const auto& engine : kFastEngines) {
    SCOPED_TRACE(engine.name);
    FakeView view("21");
    ASSERT_EQ(runQuietly(view, engine.threads), RunOutcome::Finished);
    ASSERT_EQ(view.reports.size(), 1u);
    EXPECT_EQ(view.reports[0].En, " 740 461 601");
    EXPECT_EQ(view.text(series::Box::Eungefaehr), " 740 461 601");
  }
}

// The first overflowing report, found in bulk, writes En and Es over the full
// texts of the report before it, as a run that writes every report leaves them.
TEST(FastRun, OverflowAfterTheStallIsFoundAtItsReport) {
  for (const auto& engine : kFastEngines) {
    SCOPED_TRACE(engine.name);
    FakeView view("11357");
    EXPECT_THROW(runQuietly(view, engine.threads), series::EOverflow);
    ASSERT_EQ(view.reports.size(), 1u);  // the report before, dispatched
    const auto& before = view.reports[0];
    const std::uint64_t n = before.n + 10'000'000;
    EXPECT_FALSE(series::estimateOverflows(11357, before.n, before.s));
    EXPECT_TRUE(series::estimateOverflows(11357, n, before.s));  // s has stopped
    EXPECT_EQ(view.text(series::Box::Eungefaehr), before.Eungefaehr);
    EXPECT_EQ(view.text(series::Box::Es), before.Es);
    EXPECT_NE(view.text(series::Box::En), before.En);
    EXPECT_GT(n, 280'000'000'000'000u);
  }
}

TEST(FastRun, OverflowAtTheFirstReportLeavesTheBoxesAsTheyWere) {
  FakeView view("11358");
  view.everyReport = false;
  view.box(series::Box::Eungefaehr) = "u";
  bool stop = false;
  EXPECT_THROW(series::runSeries(view, stop), series::EOverflow);
  EXPECT_TRUE(view.reports.empty());
  EXPECT_EQ(view.text(series::Box::En), " 1 000 000");
  EXPECT_EQ(view.text(series::Box::Eungefaehr), "u");
}

// A start whose s lies above a already, with a below the binade of s, in the
// binade [1, 2), or in the binade of s: the plain loop takes one step and is done,
// and so are the steppers (a bound in ulps below the binade would wrap).
TEST(Steppers, FinishAStartAboveAAsThePlainLoopDoes) {
  struct Start {
    RunPoint from;
    double a;
  };
  const Start starts[] = {
      {{100'000, 20.5}, 3},
      {{100'000, 20.5}, std::nextafter(16.0, 0.0)},
      {{100'000, 20.5}, std::nextafter(20.5, 0.0)},
      {{100'000, 1.5}, 0.75},
      {{1u << 30, 33.5}, 3},
      {{10, 20.5}, 3},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(testing::Message()
                 << "n = " << start.from.n << ", s = " << start.from.s << ", a = " << start.a);
    const std::uint64_t limit = start.from.n + 1'000'000;
    const RunPoint want = series::exactStepsUpTo(start.from, limit, start.a);
    ASSERT_EQ(want.n, start.from.n + 1);
    const RunPoint byTerms = series::addTermsUpTo(start.from, limit, start.a);
    EXPECT_EQ(byTerms.n, want.n);
    EXPECT_EQ(byTerms.s, want.s);
    const auto fast = series::fastRun(start.a, start.from);
    const RunPoint byStretches = series::advanceTo(*fast, limit);
    EXPECT_EQ(byStretches.n, want.n);
    EXPECT_EQ(byStretches.s, want.s);
  }
}

TEST(FastRun, BoundsNearTheOverflowLimit) {
  for (const auto& engine : kFastEngines) {
    for (const auto& [a, overflows] : {std::pair{11346, false}, std::pair{11347, true}}) {
      SCOPED_TRACE(testing::Message() << engine.name << ", a = " << a);
      FakeView view(std::to_string(a));
      if (overflows) {
        EXPECT_THROW(runQuietly(view, engine.threads), series::EOverflow);
        EXPECT_GT(view.reports.at(0).n, 1'000'000'000'000'000'000u);
      } else {
        EXPECT_EQ(runQuietly(view, engine.threads), RunOutcome::Frozen);
      }
    }
  }
}

}  // namespace

namespace {

// The sum stops growing where 1/n falls to half an ulp of s: the first step of
// that halfway stretch turns the odd s even, and every step after it adds nothing.
TEST(FastRun, SumStopsGrowingAtTheHalfwayStretchOfHalfAnUlp) {
  FakeView view;
  view.everyReport = false;
  bool stop = false;
  ASSERT_EQ(series::runFast(40, 0, view, stop), RunOutcome::Frozen);
  ASSERT_FALSE(view.reports.empty());
  const double stalled = view.reports.back().s;
  EXPECT_EQ(stalled, 0x1.10f810c3ab4cp+5);  // 34.121125725426737
  FakeView reach;
  reach.everyReport = false;
  ASSERT_EQ(series::runFast(std::nextafter(stalled, 0.0), 0, reach, stop), RunOutcome::Finished);
  ASSERT_FALSE(reach.reports.empty());
  EXPECT_EQ(reach.reports.back().n, 281337604833295u);
}

}  // namespace
