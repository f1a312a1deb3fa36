#pragma once
// The step of a run, which defines every result: s := s + 1/n with 1/n and the
// sum in extended precision and the sum stored into the double s. That is three
// roundings to nearest, ties to even: 1/n to a 64-bit significand, the sum
// to a 64-bit significand, that sum to a double. Done in integers, so it is the
// same on every machine.

#include <cstdint>

#include "series/engine/run_point.h"
#include "series/numbers/extended.h"

namespace series {

// 1/n rounded to 64 bits, for n >= 1.
Extended reciprocal(std::uint64_t n);

// The step from s (a finite double >= 0) to n >= 1.
double addTerm(double s, std::uint64_t n);

// The same step with 1/n given: two steps to the same n share the reciprocal.
double addReciprocal(double s, const Extended& reciprocalOfN);

// Exact steps from `from` up to n == limit, or up to the first s above a: the
// plain loop, one addTerm after another.
RunPoint exactStepsUpTo(RunPoint from, std::uint64_t limit, double a);

}  // namespace series
