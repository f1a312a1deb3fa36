#pragma once
// The run's steps one after another, as a person watching the run sees them
// taken: every term is added to s in order, each with the three roundings of the
// step (series/engine/step.h). What each step adds is worked out ahead of the sum, many
// steps at a time and in vectors where the processor has them; the chain through
// s stays one step after another.

#include <cstdint>

#include "series/engine/run_point.h"

namespace series {

// The steps from `from` on: up to n == limit, or up to the first step whose s
// exceeds a. The same n and s as that many steps of addTerm, for any state the
// run passes through (s >= 1 from n = 1 on; s = 0 at n = 0) and any other with
// s >= 1: from s above a, as in the plain loop, the first step is the last.
RunPoint addTermsUpTo(RunPoint from, std::uint64_t limit, double a);

}  // namespace series
