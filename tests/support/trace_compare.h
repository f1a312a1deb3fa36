#pragma once
// The fast run against the plain step loop: runs of either engine with every
// report recorded, and their comparison report by report.

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "series/engine/fast_run.h"
#include "series/engine/run_point.h"
#include "series/run/series_run.h"
#include "support/fake_view.h"

namespace testing_support {

// series::runPlainSteps, series::runFast, fastOnThreads<k>, ...
using Engine = series::RunEnd (*)(double a, double startMs, series::RunView& view,
                                  const bool& stopRequested, series::RunPoint from);

// The fast run with its long parts summed ahead on kThreads worker threads.
template <int kThreads>
series::RunEnd fastOnThreads(double a, double startMs, series::RunView& view,
                             const bool& stopRequested, series::RunPoint from) {
  return series::runFastOnThreads(kThreads, a, startMs, view, stopRequested, from);
}

// The fast run on one thread and on several, each held to the same reports.
struct FastEngine {
  const char* name;
  Engine run;
  int threads;
};
inline constexpr FastEngine kFastEngines[] = {
    {"one thread", series::runFast, 1},
    {"two threads", fastOnThreads<2>, 2},
    {"seven threads", fastOnThreads<7>, 7},
};

struct Trace {
  series::RunOutcome outcome;
  std::vector<ReportRecord> reports;
};

// Runs one engine with every report seen, stopping at the first report >= stopAt.
inline Trace trace(Engine engine, double a, series::RunPoint from = {},
                   std::uint64_t stopAt = UINT64_MAX) {
  FakeView view;
  bool stop = false;
  view.onReport = [&](const ReportRecord& r) { stop = r.n >= stopAt; };
  const series::RunOutcome outcome = engine(a, 0, view, stop, from).outcome;
  return {outcome, view.reports};
}

// The same outcome and the same reports: n, the bits of s, and the texts.
inline void expectSameTrace(const Trace& plain, const Trace& fast) {
  ASSERT_EQ(plain.outcome, fast.outcome);
  ASSERT_EQ(plain.reports.size(), fast.reports.size());
  for (std::size_t i = 0; i < plain.reports.size(); ++i) {
    const ReportRecord& p = plain.reports[i];
    const ReportRecord& f = fast.reports[i];
    ASSERT_EQ(p.n, f.n) << "report " << i;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(p.s), std::bit_cast<std::uint64_t>(f.s))
        << "report " << i << " at n = " << p.n;
    ASSERT_EQ(p.En, f.En) << "report " << i << " at n = " << p.n;
    ASSERT_EQ(p.Es, f.Es) << "report " << i << " at n = " << p.n;
    ASSERT_EQ(p.Eungefaehr, f.Eungefaehr) << "report " << i << " at n = " << p.n;
  }
}

}  // namespace testing_support
