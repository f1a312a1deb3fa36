#pragma once
// What a run is at a moment.

#include <cstdint>

namespace series {

// A point on the way of a run: n terms added, their sum s (at least 1 once n is).
struct RunPoint {
  std::uint64_t n = 0;
  double s = 0;
};

}  // namespace series
