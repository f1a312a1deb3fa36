#pragma once
// How fast this machine runs step by step, for what a run at once says it saved.

namespace series {

// Terms a second that the step-by-step run adds here on `threads` threads, as a
// run with that many takes them (series/engine/steps_on_threads.h; reports aside,
// whose cost the window's benchmark shows small), on the steady clock. A browser
// compiles WebAssembly in tiers, the first ones slower, and a worker's clock may
// tick in whole milliseconds; threads start and fill their queues: the summing
// first runs in short pieces for 150 ms, to reach its last tier and a first
// guess, then in one piece of at least 200 ms sized from that guess, three
// times; the fastest is the pace (a busy machine only ever slows a piece down).
double measuredTermsPerSecond(int threads);

}  // namespace series
