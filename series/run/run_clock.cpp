#include "series/run/run_clock.h"

#include <chrono>
#include <cmath>

namespace series {

double steadyClockMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t elapsedSeconds(double startMs, double nowMs) {
  constexpr double kMsPerSecond = 1000;
  const double seconds = std::floor((nowMs - startMs) / kMsPerSecond);
  return seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
}

}  // namespace series
