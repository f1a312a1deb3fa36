#pragma once
// The clock of a run's elapsed time (EZeit): the steady one, which counts on from
// some fixed start without regard to the time of day. It neither wraps at local
// midnight nor jumps when the clocks are set or change for summer time.

#include <cstdint>

namespace series {

// The steady clock now, in milliseconds from its fixed start.
double steadyClockMs();

// The whole seconds elapsed from `startMs` to `nowMs` (rounded down, so that less
// than a second is 0); 0 should the clock have gone back.
std::int64_t elapsedSeconds(double startMs, double nowMs);

}  // namespace series
