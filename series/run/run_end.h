#pragma once
// How a run of "Rechne" ended, and where.

#include "series/engine/run_point.h"

namespace series {

enum class RunOutcome {
  Rejected,
  Finished,
  Stopped,
  // n reached 2^64 - 1: the defined loop's extended n grows once more, to 2^64,
  // and stops there, and s >= 1 does not grow by 1/2^64 (fast_run.cpp, Step 7):
  // nothing can change any more. The run ends with a message that says so (the
  // defined loop would spin for ever).
  Frozen,
};

struct RunEnd {
  RunOutcome outcome;
  // The last point the run reported: the finish (its n is the finishing n), n =
  // 2^64 - 1 for a frozen run, the report with which "Stop" came; n = 0 for none.
  RunPoint last;
};

}  // namespace series
