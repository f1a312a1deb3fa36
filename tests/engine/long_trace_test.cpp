// The longer check: every report of a = 40 up to n = 3e9, plain loop against the
// fast run, texts and bits (about 20 s of plain steps).
#include <gtest/gtest.h>

#include "series/engine/fast_run.h"
#include "series/run/series_run.h"
#include "support/trace_compare.h"

namespace {

using testing_support::expectSameTrace;
using testing_support::Trace;
using testing_support::trace;

TEST(LongTrace, FortyUpToThreeBillionReportForReport) {
  const Trace plain = trace(series::runPlainSteps, 40, {}, 3'000'000'000);
  const Trace fast = trace(series::runFast, 40, {}, 3'000'000'000);
  ASSERT_EQ(plain.reports.size(), 309u);  // 9 millions, then 300 ten-millions
  expectSameTrace(plain, fast);
}

}  // namespace
