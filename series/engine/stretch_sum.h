#pragma once
// What a stretch of steps adds, worked out before the s it starts from is known,
// so that stretches can be summed on many threads and joined in order.

#include <cstdint>
#include <optional>

#include "series/engine/run_point.h"

namespace series {

// The ulps that the steps to n = from + 1 ... to add inside the binade 2^e, from
// an even and from an odd s (stretch_sum.cpp says why nothing else of s matters),
// and the largest increment of one of them.
struct StretchSum {
  int exponent;
  std::uint64_t from;
  std::uint64_t to;
  std::uint64_t fromEven;
  std::uint64_t fromOdd;
  std::uint64_t largestStep;
};

// None where the kernels do not take every one of these steps (canTake, the
// binade's top, a class without closed form): the joiner then takes them itself.
std::optional<StretchSum> sumStretch(int e, std::uint64_t from, std::uint64_t to);

// Where a sum found before its s may be joined: the ulps above 2^e that the run
// from `at` (at.n == from) ends with after steps adding fromEven or fromOdd ulps
// by the parity of its s, the largest one step at most largestStep; none where a
// step might come near the binade's top or pass a (stretch_sum.cpp says why).
// Also for the sums of whole classes (classes_sum.h).
std::optional<std::uint64_t> joinableEnd(RunPoint at, int e, std::uint64_t from,
                                         std::uint64_t fromEven, std::uint64_t fromOdd,
                                         std::uint64_t largestStep, double a);

// The run after the stretch from `at` (at.n == sum.from), where every step of it
// surely stays clear of the binade's top and of a; none where it may not (the
// steps must then be taken one by one).
std::optional<RunPoint> joinStretch(RunPoint at, const StretchSum& sum, double a);

}  // namespace series
