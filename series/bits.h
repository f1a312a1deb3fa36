#pragma once
// The bit pattern of a double and back (std::bit_cast is not in every standard
// library the core is built with).

#include <cstdint>
#include <cstring>

namespace series {

inline std::uint64_t bitsOf(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

inline double fromBits(std::uint64_t b) {
  double x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

}  // namespace series
