/*
 * Runs the series against a `FakeView`, which records each report, each message and the box texts,
 * and checks what a run leaves behind. The checks cover the finishing n for each bound, the texts
 * of the reports, rejected input, the stop flag, overflow, and the elapsed time. `runSeries` reads
 * the bound from the view's input. `runPlainSteps`, `runStepByStep` and `runFast` take a numeric
 * bound directly, and the last two tests compare them and hand them a starting point. `run` wraps
 * `runSeries` with a cleared stop flag and keeps only the outcome.
 */
#include "series/run/series_run.h"

#include <gtest/gtest.h>

#include <ostream>

#include "series/engine/step.h"
#include "series/run/errors.h"
#include "series/run/texts.h"
#include "support/fake_view.h"
#include "support/run_end_outcome.h"
#include "support/test_names.h"

namespace {

using series::Box;
using series::RunOutcome;
using testing_support::FakeView;
using testing_support::ReportRecord;
using testing_support::spelledName;

// The stop flag lives here and stays false, so these runs can end only by finishing, rejecting or
// failing.
RunOutcome run(FakeView& view) {
  bool stop = false;
  return series::runSeries(view, stop).outcome;
}

struct FinishCase {
  const char* input;
  std::uint64_t n;
  const char* En;
};

void PrintTo(const FinishCase& c, std::ostream* os) {
  *os << "a = " << ::testing::PrintToString(c.input) << ": n = " << c.n << ", En "
      << ::testing::PrintToString(c.En);
}

class FinishingN : public ::testing::TestWithParam<FinishCase> {};

// A finished run's last report carries the exact n. Both En and Eungefaehr end up showing that n
// in the N pattern, and the only message is "Fertig".
TEST_P(FinishingN, EndsWithTheExactNAndFertig) {
  FakeView view(GetParam().input);
  ASSERT_EQ(run(view), RunOutcome::Finished);
  ASSERT_FALSE(view.reports.empty());
  EXPECT_EQ(view.reports.back().n, GetParam().n);
  EXPECT_EQ(view.text(Box::En), GetParam().En);
  EXPECT_EQ(view.text(Box::Eungefaehr), GetParam().En);
  EXPECT_EQ(view.messages, std::vector<std::string>{"Fertig"});
}

// The expected n match the first n whose harmonic sum exceeds a. H_1 = 1 does not exceed 1, so a =
// 1 ends at n = 2. Any a of 0 or below ends at n = 1. "$F" is read as hex 15 and finishes at 1 835
// 421, the same as a = 15.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FinishingN,
    ::testing::Values(FinishCase{"0", 1, "   1"}, FinishCase{"-5", 1, "   1"},
                      FinishCase{"-2147483648", 1, "   1"}, FinishCase{"1", 2, "   2"},
                      FinishCase{"2", 4, "   4"}, FinishCase{"3", 11, "   11"},
                      FinishCase{"4", 31, "   31"}, FinishCase{"5", 83, "   83"},
                      FinishCase{"10", 12367, "  12 367"}, FinishCase{"$F", 1835421, " 1 835 421"}),
    [](const ::testing::TestParamInfo<FinishCase>& info) {
      return "a_" + spelledName(info.param.input);
    });

// a = 15 gives two reports: one at the 1 000 000 report point and one at the finish. The first
// report's estimate of the finishing n is 1 835 420, one below the true value. EZeit shows only
// padding because the fake clock shows less than a second.
TEST(SeriesRun, FifteenShowsTheSpecifiedTexts) {
  FakeView view("15");
  ASSERT_EQ(run(view), RunOutcome::Finished);
  ASSERT_EQ(view.reports.size(), 2u);
  const ReportRecord& first = view.reports[0];
  EXPECT_EQ(first.En, " 1 000 000");
  EXPECT_EQ(first.Es, "14.3927267228648");
  EXPECT_EQ(first.Eungefaehr, "   1 835 420");
  EXPECT_EQ(first.EZeit, "  ");
  const ReportRecord& last = view.reports[1];
  EXPECT_EQ(last.En, " 1 835 421");
  EXPECT_EQ(last.Es, "15.000000378267");
  EXPECT_EQ(last.s, 15.000000378267002);
}

// a = 1 finishes before the first report point, so only the finish reports. Es uses the view's
// separator. The report's estimate 2 * e^(1 - 1.5) ≈ 1.21 rounds to 1, yet the Eungefaehr box is
// then overwritten with the exact n, 2.
TEST(SeriesRun, OneReportsOnceAtTheFinish) {
  FakeView view("1");
  view.separator = ",";
  ASSERT_EQ(run(view), RunOutcome::Finished);
  ASSERT_EQ(view.reports.size(), 1u);
  EXPECT_EQ(view.reports[0].Es, "1,5");
  EXPECT_EQ(view.reports[0].Eungefaehr, "     1");  // 2 * e^(1 - 1.5) = 1.21
  EXPECT_EQ(view.text(Box::Eungefaehr), "   2");
}

// Each rejected text leaves the preset box texts untouched, sends no report, and gives exactly one
// message.
TEST(SeriesRun, RejectedInputChangesNoBox) {
  for (const char* input : {"", "abc", "4.5", "40 ", "2147483648", "- 5", "+$28"}) {
    FakeView view(input);
    view.box(Box::En) = "n";
    view.box(Box::Es) = "s";
    view.box(Box::Eungefaehr) = "u";
    view.box(Box::EZeit) = "t";
    ASSERT_EQ(run(view), RunOutcome::Rejected) << input;
    EXPECT_TRUE(view.reports.empty());
    EXPECT_EQ(view.messages, std::vector<std::string>{"Gib eine Zahl a > 0 ein!"});
    EXPECT_EQ(view.boxes[Box::En] + view.boxes[Box::Es] + view.boxes[Box::Eungefaehr] +
                  view.boxes[Box::EZeit],
              "nsut");
  }
}

// The sum after n terms, by the run's own arithmetic.
double sumAfter(std::uint64_t terms) {
  // Uses `addTerm` exactly as the run does, so the double returned here equals the run's own sum.
  double s = 0;
  for (std::uint64_t n = 1; n <= terms; ++n) {
    s = series::addTerm(s, n);
  }
  return s;
}

// The bound equals the sum after 999 999 terms, so term 1 000 000 is the first to exceed it. That
// n is also a report point, so the point's report and the finish's report both carry it.
TEST(SeriesRun, FinishOnAReportPointReportsTwice) {
  // No whole-number bound finishes on a report point; this bound, the sum just
  // before the millionth term, does.
  const double a = sumAfter(999999);
  FakeView view;
  bool stop = false;
  ASSERT_EQ(series::runPlainSteps(a, 0, view, stop), RunOutcome::Finished);
  ASSERT_EQ(view.reports.size(), 2u);
  EXPECT_EQ(view.reports[0].n, 1'000'000u);
  EXPECT_EQ(view.reports[1].n, 1'000'000u);
  EXPECT_EQ(view.reports[0].En, view.reports[1].En);
  EXPECT_EQ(view.text(Box::Eungefaehr), " 1 000 000");
}

TEST(SeriesRun, StopSetBeforeTheFirstStepEndsTheLoopAtOnce) {
  FakeView view;
  // The flag is const and already true, so the loop stops before any step, without a report or a
  // message.
  const bool stop = true;
  EXPECT_EQ(series::runPlainSteps(40, 0, view, stop), RunOutcome::Stopped);
  EXPECT_TRUE(view.reports.empty());
  EXPECT_TRUE(view.messages.empty());
}

// `runSeries` clears a stop left over from before the run. The run of "1" therefore finishes, and
// the flag ends false.
TEST(SeriesRun, StopPressedWhileIdleIsClearedByTheNextRun) {
  FakeView view("1");
  bool stop = true;
  EXPECT_EQ(series::runSeries(view, stop), RunOutcome::Finished);
  EXPECT_FALSE(stop);
}

TEST(SeriesRun, StopAtAReportEndsSilentlyAfterIt) {
  FakeView view("40");
  bool stop = false;
  // The flag is set at the first report at or past 12 million. The report points run 1 to 9
  // million and then every 10 million, so that report is 20 million, the eleventh. The run then
  // ends without a message.
  view.onReport = [&](const ReportRecord& r) { stop = r.n >= 12'000'000; };
  ASSERT_EQ(series::runSeries(view, stop), RunOutcome::Stopped);
  ASSERT_EQ(view.reports.size(), 11u);  // 1..9 million, 10 million, 20 million
  EXPECT_EQ(view.reports[9].En, " 10 000 000");
  EXPECT_EQ(view.text(Box::En), " 20 000 000");
  EXPECT_TRUE(view.messages.empty());
}

// Where each way of running says it ended: the finish, the report with which
// "Stop" came, n = 2^64 - 1; the views take the finishing n from here.
TEST(SeriesRun, TheEndNamesTheLastPointOfEveryRun) {
  using Run = series::RunEnd (*)(double, double, series::RunView&, const bool&, series::RunPoint);
  // All three runners must agree, both for a view that sees every report and for one that does
  // not.
  for (const Run run : {series::runPlainSteps, series::runStepByStep, series::runFast}) {
    for (const bool every : {true, false}) {
      SCOPED_TRACE(every ? "every report" : "some reports");
      FakeView view;
      view.everyReport = every;
      bool stop = false;
      // The finishing point's n and s must equal `exactStepsUpTo` for a = 15. That holds even when
      // the view was not shown the finish's report.
      const series::RunEnd finished = run(15, 0, view, stop, {});
      EXPECT_EQ(finished.outcome, RunOutcome::Finished);
      EXPECT_EQ(finished.last.n, 1'835'421u);
      EXPECT_EQ(finished.last.s, series::exactStepsUpTo({}, 1'835'421, 15).s);

      // `wantedAt` makes the skipping view see the 3 000 000 report, where the stop flag is set.
      // The stopped run's end must name exactly that point.
      view.wantedAt = 3'000'000;  // a view that sees only some reports still sees this one
      view.onReport = [&](const ReportRecord& r) { stop = r.n >= 3'000'000; };
      const series::RunEnd stopped = run(40, 0, view, stop, {});
      EXPECT_EQ(stopped.outcome, RunOutcome::Stopped);
      EXPECT_EQ(stopped.last.n, 3'000'000u);
      EXPECT_EQ(stopped.last.s, series::exactStepsUpTo({}, 3'000'000, 40).s);
    }
  }
  FakeView quiet;
  quiet.everyReport = false;
  const bool stop = false;
  // With a = 40 the sum never exceeds the bound before n reaches 2^64 - 1, so `runFast` ends as
  // `Frozen` at UINT64_MAX.
  const series::RunEnd frozen = series::runFast(40, 0, quiet, stop);
  EXPECT_EQ(frozen.outcome, RunOutcome::Frozen);
  EXPECT_EQ(frozen.last.n, UINT64_MAX);
  FakeView rejected("x");
  bool unused = false;
  // Rejected input ends at n = 0.
  EXPECT_EQ(series::runSeries(rejected, unused).last.n, 0u);
}

TEST(SeriesRun, OverflowLeavesEstimateAndTimeAsTheyWere) {
  // a = 11358 overflows before finishing. By then En and Es hold the 1 000 000 point's texts,
  // while Eungefaehr and EZeit keep their old text. The view records no report.
  FakeView view("11358");
  view.box(Box::Eungefaehr) = "before";
  view.box(Box::EZeit) = "earlier";
  bool stop = false;
  try {
    series::runSeries(view, stop);
    FAIL() << "no overflow";
  } catch (const series::EOverflow& e) {
    EXPECT_STREQ(e.what(), "Gleitkommaüberlauf");
  }
  EXPECT_EQ(view.text(Box::En), " 1 000 000");
  EXPECT_EQ(view.text(Box::Es), "14.3927267228648");
  EXPECT_EQ(view.text(Box::Eungefaehr), "before");
  EXPECT_EQ(view.text(Box::EZeit), "earlier");
  EXPECT_TRUE(view.reports.empty());  // no events dispatched
}

// A view that does not see every report is shown the report before the first
// failing one, and is left with the boxes of a view that sees every report: here
// one that starts after the stall (s no longer changes from n = 281 337 604 833 295
// on), 46 reports before the failure at n = 408 916 470 000 000.
TEST(SeriesRun, ReportBeforeTheFailingOneIsShownToAViewThatSkipsReports) {
  // The view that skips reports runs from the start. The one that sees every report starts through
  // `runFast` at n = 408 916 000 000 000 with the given sum. From there it gets the 46 report
  // points at steps of 10 million up to 408 916 460 000 000 before failing at 470 000 000.
  FakeView skipping("11357");
  skipping.everyReport = false;
  bool stop = false;
  EXPECT_THROW(series::runSeries(skipping, stop), series::EOverflow);
  FakeView every("11357");
  EXPECT_THROW(series::runFast(11357, 0, every, stop, {408'916'000'000'000, 0x1.10f810c3ab4cp+5}),
               series::EOverflow);
  ASSERT_EQ(every.reports.size(), 46u);
  ASSERT_EQ(skipping.reports.size(), 1u);
  const ReportRecord& shown = skipping.reports.back();
  const ReportRecord& before = every.reports.back();
  EXPECT_EQ(shown.n, 408'916'460'000'000u);
  EXPECT_EQ(shown.n, before.n);
  EXPECT_EQ(shown.s, before.s);
  EXPECT_EQ(shown.Eungefaehr, before.Eungefaehr);
  EXPECT_EQ(shown.Eungefaehr, "1.18973146830177E4932");
  for (const Box b : {Box::En, Box::Es, Box::Eungefaehr}) {
    EXPECT_EQ(skipping.text(b), every.text(b)) << static_cast<int>(b);
  }
  // The boxes show the failing n, not the shown report's n. Its 15 digits overflow the pattern, so
  // the first group takes the extra "408916".
  EXPECT_EQ(skipping.text(Box::En), "408916 470 000 000");  // the pattern's own grouping
}

TEST(SeriesRun, BoundJustBelowOverflowEstimatesInGeneralForm) {
  // a = 11357 is the largest bound that does not overflow at the first report. Its estimate there
  // is near the top of the extended range and is written in general form with exponent 4932.
  FakeView view("11357");
  bool stop = false;
  view.onReport = [&](const ReportRecord&) { stop = true; };
  ASSERT_EQ(series::runSeries(view, stop), RunOutcome::Stopped);
  ASSERT_FALSE(view.reports.empty());
  EXPECT_NE(view.reports[0].Eungefaehr.find("E4932"), std::string::npos)
      << view.reports[0].Eungefaehr;
}

struct FirstEstimate {
  const char* input;
  const char* Eungefaehr;
};

void PrintTo(const FirstEstimate& c, std::ostream* os) {
  *os << "a = " << ::testing::PrintToString(c.input) << ": Eungefaehr "
      << ::testing::PrintToString(c.Eungefaehr);
}

class FirstReportEstimate : public ::testing::TestWithParam<FirstEstimate> {};

// The flag is set at the first report, so each run stops after one report and only that report's
// estimate is checked.
TEST_P(FirstReportEstimate, IsWrittenInTheSpecifiedForm) {
  FakeView view(GetParam().input);
  bool stop = false;
  view.onReport = [&](const ReportRecord&) { stop = true; };
  ASSERT_EQ(series::runSeries(view, stop), RunOutcome::Stopped);
  EXPECT_EQ(view.reports.at(0).Eungefaehr, GetParam().Eungefaehr);
}

// For a = 40 the estimate has 18 digits and fills all six groups. For a = 43 it has 19 digits, so
// the general form is used.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FirstReportEstimate,
    // 10^6 * e^(a - s) with s = 14.392726722864781 is 1.32159224278073628102e17 for
    // a = 40 (all six groups filled) and 2.65448897897708790e18 for a = 43.
    ::testing::Values(FirstEstimate{"40", "132 159 224 278 073 628"},
                      FirstEstimate{"43", "2.65448897897709E18"},
                      FirstEstimate{"50", "2.91100063302918E21"}),
    [](const ::testing::TestParamInfo<FirstEstimate>& info) {
      return "a_" + spelledName(info.param.input);
    });

// EZeit is the clock difference cut down to whole seconds, not rounded. 999.9 ms shows no digit
// and 5999 ms shows 5. A difference of 0 or below shows only the padding.
TEST(SeriesRun, ElapsedTimeIsTheWholeSecondsOfTheClock) {
  struct Case {
    double startMs, nowMs;
    const char* EZeit;
  };
  for (const Case c : {
           Case{100, 100, "  "},  // under a second: the pattern's two spaces
           Case{100'000.5, 101'000.4, "  "}, Case{100'000.5, 101'000.5, "  1"},
           Case{100'000, 105'999, "  5"}, Case{0, 86'399'999, " 86 399"},
           Case{0, 86'400'000, " 86 400"},                       // a day
           Case{5e11, 5e11 + 3 * 86'400'000.0 + 1, " 259 200"},  // three days
           Case{0, 40 * 31'557'600'000.0, "1262 304 000"},  // 40 years: digits beyond the pattern
           Case{1000, 999, "  "},  // a clock gone back shows no negative time
       }) {
    FakeView view("1");
    int calls = 0;
    // The first clock call returns the start and every later call returns the current time.
    view.clock = [&] { return calls++ == 0 ? c.startMs : c.nowMs; };
    ASSERT_EQ(run(view), RunOutcome::Finished);
    ASSERT_FALSE(view.reports.empty());
    EXPECT_EQ(view.reports[0].EZeit, c.EZeit) << c.startMs << " -> " << c.nowMs;
  }
}

// In these cases a message ending in '.', '!' or a space is kept as it is. One ending in '/', a
// letter or 'ß' gets a period appended.
TEST(ErrorBoxText, AppendsAPeriodUnlessTheMessageEndsInOne) {
  EXPECT_EQ(series::errorBoxText("Gleitkommaüberlauf"), "Gleitkommaüberlauf.");
  EXPECT_EQ(series::errorBoxText("Fertig."), "Fertig.");
  EXPECT_EQ(series::errorBoxText("Halt!"), "Halt!");  // '!' sorts before '.'
  EXPECT_EQ(series::errorBoxText("a b "), "a b ");
  EXPECT_EQ(series::errorBoxText("x/"), "x/.");
  EXPECT_EQ(series::errorBoxText("Maß"), "Maß.");
}

}  // namespace
