#pragma once
// Points of a run without its boxes, each as the run computes it: s after the
// step to chosen n, the finish, and where s stops growing. For comparisons with
// the mathematics and for pictures.

#include <cstdint>
#include <optional>
#include <vector>

#include "series/engine/run_point.h"

namespace series {

// A bound no run reaches (s stops growing at about 34.12) whose reports never
// overflow: a run for it goes on to n = 2^64 - 1.
inline constexpr double kNeverReached = 40;

// The run's points after the steps to each n of `at` (ascending, each >= 1), for
// the bound a: as far as the run goes (it ends at its finish). One fast run
// (series/engine/fast_run.h) advanced from each n to the next.
std::vector<RunPoint> pointsOfRun(const std::vector<std::uint64_t>& at, double a = kNeverReached);

// The finishing point of the run for a; none where s never passes a.
std::optional<RunPoint> finishOfRun(double a);

// Where s stops growing: the first n from which no step changes s, and s there.
RunPoint stallOfRun();

}  // namespace series
