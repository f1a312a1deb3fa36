#pragma once
// One bisection for the engine's searches over whole numbers.

#include <cstdint>

namespace series {

// The first x in [lo, hi] where `holds(x)` is true, for a `holds` that is false up
// to some x and true from there on, and true at hi.
template <class Holds>
std::uint64_t firstWhere(std::uint64_t lo, std::uint64_t hi, const Holds& holds) {
  while (lo < hi) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    if (holds(mid)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

}  // namespace series
