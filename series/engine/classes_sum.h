#pragma once
// What a run of whole classes adds (series/engine/class_walk.h), worked out
// before the s it starts from is known, so that the class walk of a long run can
// be shared among threads and joined in order.

#include <cstdint>
#include <optional>

#include "series/engine/run_point.h"

namespace series {

// The ulps that the steps to n = from + 1 ... to add inside the binade 2^e, from
// an even and from an odd s, and the same up to the last report point among
// them (classes_sum.cpp says why nothing else of s matters).
struct ClassesSum {
  int exponent;
  std::uint64_t from;
  std::uint64_t to;  // the end of a class
  std::uint64_t fromEven;
  std::uint64_t fromOdd;
  std::uint64_t largestStep;  // the most any one of the steps adds
  std::uint64_t passedN;      // the last report point in from + 1 .. to; 0 for none
  std::uint64_t passedFromEven;
  std::uint64_t passedFromOdd;
};

// None where the walk does not take every one of these classes (a binade below
// [4, 8), the class of 0 ulps, `to` not the end of a class).
std::optional<ClassesSum> sumClasses(int e, std::uint64_t from, std::uint64_t to);

// The run after the classes, from `at` (at.n == sum.from), and the last report
// point passed (n == 0 for none), where every step surely stays clear of the
// binade's top and of a.
struct ClassesJoined {
  RunPoint end;
  RunPoint lastPassed;
};
std::optional<ClassesJoined> joinClasses(RunPoint at, const ClassesSum& sum, double a);

}  // namespace series
