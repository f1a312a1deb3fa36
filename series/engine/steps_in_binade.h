#pragma once
// Steps taken inside one binade with their increments computed ahead of the sum
// by the bulk kernels (series/engine/bulk_kernels.h): the one way term by term
// (term_by_term.cpp) and the fast run (fast_run.cpp) take steps where the
// classes are short. steps_in_binade.cpp says why they are exact.

#include <cstdint>

#include "series/engine/bulk_kernels.h"
#include "series/engine/run_point.h"
#include "series/engine/step_classes.h"

namespace series {

class StepsInBinade {
 public:
  // Where the steps taken ahead begin: below this n the ratio 2^(52-e) / n of
  // every binade a run passes through exceeds what the kernels take. Speed only.
  static constexpr std::uint64_t kAheadFrom = 8192;

  // Whether the kernels take the steps from `from` on in the binade 2^e, e the
  // exponent of s: from kAheadFrom to lastN(), 0 <= e <= 62, and the ratio
  // 2^(52-e) / n at most kLargestRatio from the next n on (it falls as n grows).
  static bool canTake(int e, RunPoint from);

  // From `from` (s in b, s <= a; canTake).
  StepsInBinade(const Binade& b, RunPoint from, double a);

  // The steps one by one in the order of n, up to n == limit, the step that passes
  // a, or the step before one that must be exact (it would come near the binade's
  // top, or its class has no closed form); true when s has passed a. `limit` at
  // most lastN(), as for every call below.
  bool termByTerm(std::uint64_t limit);
  // The same, with a whole block of steps added at once where all of them are
  // sure and its sum stays clear of the top and of a.
  bool byBlocks(std::uint64_t limit);

  // The last n the kernels take: every n of a call at most 2^53.
  static std::uint64_t lastN();

  RunPoint where() const;

 private:
  enum class Taken { Some, PassedA, NeedsExactStep };
  // The step to n_ + 1 that the sure steps before it left: its sure increment
  // passes a or comes near the top, or it is unsure.
  Taken stepNotClear(std::uint64_t inc, std::uint64_t limit);
  Taken classSteps(std::uint64_t limit);

  const Binade& binade_;
  const kernels::KernelSet& kernels_;
  const std::uint64_t baseBits_;
  std::uint64_t n_;
  std::uint64_t ulps_;           // s in ulps above 2^e
  const std::uint64_t aUlps_;    // a in ulps; UINT64_MAX where a lies above the binade
  const std::uint64_t highest_;  // the largest s after a step added at once
};

}  // namespace series
