#pragma once
// Whole classes of steps one after the other (series/engine/step_classes.h), where the
// run does nothing between them but add: no finish, no report to show, clear of
// the binade's top. Where classes are short this is most of a long run; the
// ends of eight classes at a time come from the bulk kernels.

#include <cstdint>

#include "series/engine/step_classes.h"

namespace series {

// Where a walk stands inside the binade of s.
struct WalkPosition {
  std::uint64_t n;     // the last n stepped
  std::uint64_t ulps;  // s = 2^e + ulps * ulp
  ClassPlace next;     // the class of the step to n + 1
};

struct WalkLimits {
  std::uint64_t lastN;      // no class walked ends beyond this n
  std::uint64_t aUlps;      // nor leaves s above this (a in ulps; UINT64_MAX: a is higher)
  std::uint64_t nextPoint;  // the next report point; UINT64_MAX for none
  std::uint64_t classes;    // at most this many classes (empty ones included)
};

// The last report point a walk passed over, and s there; n == 0 for none.
struct PassedPoint {
  std::uint64_t n = 0;
  std::uint64_t ulps = 0;
};

// Walks from `at` while the limits allow, in a binade with e >= 2. Returns the
// number of classes walked; 0 where the class of the step to at.n + 1 itself does
// not fit (the caller then takes it step by step or as one stretch).
std::uint64_t walkClasses(const Binade& binade, WalkPosition& at, const WalkLimits& limits,
                          PassedPoint& passed);

}  // namespace series
