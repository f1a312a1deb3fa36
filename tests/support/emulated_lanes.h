#pragma once
// What the emulated vector instructions share (emulated_avx512.h, emulated_neon.h):
// a vector's lanes as an array and back, and the fused multiply-add lane by lane.

#include <cmath>
#include <cstddef>
#include <cstring>

namespace emulation {

template <class Vector, class Lane, std::size_t kLanes>
void toLanes(const Vector& v, Lane (&lanes)[kLanes]) {
  static_assert(sizeof(Vector) == sizeof(lanes));
  std::memcpy(lanes, &v, sizeof(lanes));
}

template <class Vector, class Lane, std::size_t kLanes>
Vector fromLanes(const Lane (&lanes)[kLanes]) {
  Vector v;
  static_assert(sizeof(Vector) == sizeof(lanes));
  std::memcpy(&v, lanes, sizeof(lanes));
  return v;
}

// sign a b + c in each lane of doubles, rounded once.
template <class Vector>
Vector fusedLanes(Vector a, Vector b, Vector c, double sign) {
  constexpr std::size_t kLanes = sizeof(Vector) / sizeof(double);
  double x[kLanes], y[kLanes], z[kLanes];
  toLanes(a, x);
  toLanes(b, y);
  toLanes(c, z);
  for (std::size_t i = 0; i < kLanes; ++i) x[i] = std::fma(sign * x[i], y[i], z[i]);
  return fromLanes<Vector>(x);
}

}  // namespace emulation
