#pragma once
// A run's end against the outcome a test expects:
// EXPECT_EQ(series::runFast(...), RunOutcome::Frozen).

#include <ostream>

#include "series/run/run_end.h"

namespace series {

inline bool operator==(const RunEnd& end, RunOutcome outcome) { return end.outcome == outcome; }

inline void PrintTo(const RunEnd& end, std::ostream* os) {
  *os << "outcome " << static_cast<int>(end.outcome) << " at n = " << end.last.n;
}

}  // namespace series
