// The longer check: every report of a = 40 up to n = 3e9, plain loop against the
// fast run, texts and bits (about 20 s of plain steps).
#include <gtest/gtest.h>

#include <bit>

#include "fake_view.h"
#include "series/fast_run.h"
#include "series/series_run.h"

namespace {

using testing_support::FakeView;

template <class Engine>
FakeView traceUpTo(Engine engine, std::uint64_t lastN) {
  FakeView view;
  bool stop = false;
  view.onReport = [&](const testing_support::ReportRecord& r) { stop = r.n >= lastN; };
  engine(40, 0, view, stop);
  return view;
}

TEST(LongTrace, FortyUpToThreeBillionReportForReport) {
  const FakeView plain = traceUpTo([](double a, int t, series::RunView& v,
                                      const bool& s) { return series::runPlainSteps(a, t, v, s); },
                                   3'000'000'000);
  const FakeView fast = traceUpTo([](double a, int t, series::RunView& v,
                                     const bool& s) { return series::runFast(a, t, v, s); },
                                  3'000'000'000);
  ASSERT_EQ(plain.reports.size(), 309u);  // 9 millions, then 300 ten-millions
  ASSERT_EQ(fast.reports.size(), plain.reports.size());
  for (std::size_t i = 0; i < plain.reports.size(); ++i) {
    const auto& p = plain.reports[i];
    const auto& f = fast.reports[i];
    ASSERT_EQ(p.En, f.En) << i;
    ASSERT_EQ(p.Es, f.Es) << i;
    ASSERT_EQ(p.Eungefaehr, f.Eungefaehr) << i;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(p.s), std::bit_cast<std::uint64_t>(f.s)) << i;
  }
}

}  // namespace
