#pragma once
// How fast this machine runs step by step, for what a run at once says it saved.

namespace series {

// Terms a second that the step-by-step run adds here: pieces of its steps from
// n = 0 on, timed on the steady clock for at least 150 ms (reports aside, which
// cost well under a percent). The first pieces may be slower (a browser compiles
// WebAssembly in tiers): the pace is the median of the pieces of the later half.
double measuredTermsPerSecond();

}  // namespace series
