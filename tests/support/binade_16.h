#pragma once
// s in the binade [16, 32) by its ulps above 16, for the tests of sums worked out
// before their s is known.

#include <cstdint>
#include <limits>

#include "series/engine/step_classes.h"
#include "series/numbers/bits.h"

namespace testing_support::binade16 {

// A bound no run reaches.
inline constexpr double kNever = std::numeric_limits<double>::infinity();
inline constexpr int kExponent = 4;
inline const series::Binade kBinade(kExponent);

inline double sAt(std::uint64_t ulps) {
  return series::fromBits(series::bitsOf(kBinade.base()) + ulps);
}

}  // namespace testing_support::binade16
