#pragma once
// The random stream of the emulated intrinsics' models (emulated_avx512.h,
// emulated_neon.h): where an instruction's result may lie anywhere within a bound,
// the model chooses from it, lane by lane. The kernel tests seed it
// (tested_kernel_sets.h).

#include <random>

namespace emulation {

inline std::mt19937_64& estimateErrors() {
  static std::mt19937_64 stream;
  return stream;
}

// A reciprocal estimate of x as far from 1/x as `error` allows, up or down as the
// stream says.
inline double farthestReciprocal(double x, double error) {
  const double sign = (estimateErrors()() & 1) != 0 ? 1 : -1;
  return (1 / x) * (1 + sign * error);
}

}  // namespace emulation
