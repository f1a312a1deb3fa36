#include "series/engine/steps_in_binade.h"

#include <algorithm>
#include <cmath>

#include "series/numbers/bits.h"
#include "series/numbers/checked.h"

// Why these steps give addTerm's s, step for step (the argument of fast_run.cpp,
// Steps 1, 3 and 5, in the form used here):
// - While s stays in its binade [2^e, 2^(e+1)), s is 2^e plus a whole number of
//   ulps, and a step that starts at least its largest increment plus
//   kTopClearance ulps below the top adds a whole number of ulps decided by n
//   alone, or, in a halfway class, by n and the parity of s (StepClass::incrementFrom).
// - The kernels give, for each n, the nearest integer to R = 2^(52-e) / n where
//   that is surely the increment, and kUnsure elsewhere (bulk_kernels.h: exact
//   in every binade, [1, 2) included), under their conditions (canTake: n a
//   double, the ratio at most kLargestRatio at the first n and falling after it).
// - An unsure step takes its class from the closed form, and the steps after it
//   in the same class add that class's increment for the parity of s at each;
//   where there is no closed form ([1, 2)) it is an exact step, the caller's.
// - A block's sum is the sum of its steps' increments when all of them are sure;
//   the steps of a block start below the s it ends with and add less, so a block
//   that ends clear of the top and at or below a has each of its steps do so.
// The increments are added to s in the order of n; nothing is skipped.

namespace series {
namespace {

namespace kn = kernels;

// Speed only: steps whose increments are computed in one call of the kernel, and
// blocks summed in one.
constexpr int kChunk = 512;
constexpr int kBatch = 64;

// The increments incs[i], incs[i + 1], ... up to count added to ulps while each
// is sure and leaves s at or below `highest`; where they stop. (kUnsure, 2^63,
// fails the test as well.)
inline int addWhileClear(const std::uint64_t* incs, int i, int count, std::uint64_t highest,
                         std::uint64_t& ulps) {
  // Four steps a round while none is unsure and the fourth ends clear: s only
  // grows, so then each of them does. (Two kUnsure flags would carry out of the
  // sum: they are tested apart.)
  for (; i + 4 <= count; i += 4) {
    const std::uint64_t* four = incs + i;
    const std::uint64_t after = ulps + four[0] + four[1] + four[2] + four[3];
    if (((four[0] | four[1] | four[2] | four[3]) & kn::kUnsure) != 0 || after > highest) break;
    ulps = after;
  }
  for (; i < count; ++i) {
    const std::uint64_t after = ulps + incs[i];
    if (after > highest) break;
    ulps = after;
  }
  return i;
}

}  // namespace

std::uint64_t StepsInBinade::lastN() { return (std::uint64_t{1} << 53) - kChunk; }

bool StepsInBinade::canTake(int e, RunPoint from) {
  return from.n >= kAheadFrom && from.n <= lastN() && e >= 0 && e <= 62 &&
         std::ldexp(1.0, kFractionBits - e) <= kn::kLargestRatio * static_cast<double>(from.n + 1);
}

StepsInBinade::StepsInBinade(const Binade& b, RunPoint from, double a)
    : binade_(b),
      kernels_(kn::chosen()),
      baseBits_(bitsOf(b.base())),
      n_(from.n),
      ulps_(b.ulpsOf(from.s)),
      aUlps_(b.boundInUlps(a)),
      highest_(std::min(aUlps_, kHighestClearUlps)) {
  REIHE_CHECK(from.s <= a && canTake(b.exponent(), from));
}

RunPoint StepsInBinade::where() const { return {n_, fromBits(baseBits_ + ulps_)}; }

bool StepsInBinade::termByTerm(std::uint64_t limit) {
  REIHE_CHECK(limit <= lastN());
  alignas(64) std::uint64_t incs[kChunk];
  while (n_ < limit) {
    const std::uint64_t start = n_;  // incs[i]: the step to start + 1 + i
    const int count = static_cast<int>(std::min<std::uint64_t>(kChunk, limit - n_));
    kernels_.increments(static_cast<double>(start + 1), binade_.ulpsPerUnit(), count, incs);
    std::uint64_t ulps = ulps_;  // in a register: the chain through s
    for (int i = 0; i < count;) {
      i = addWhileClear(incs, i, count, highest_, ulps);
      ulps_ = ulps;
      n_ = start + static_cast<std::uint64_t>(i);
      if (i == count) break;
      const Taken taken = stepNotClear(incs[i], limit);
      if (taken != Taken::Some) return taken == Taken::PassedA;
      // The increments after the class, where it ends inside this chunk, hold.
      ulps = ulps_;
      i = static_cast<int>(std::min<std::uint64_t>(n_ - start, count));
    }
  }
  return false;
}

StepsInBinade::Taken StepsInBinade::stepNotClear(std::uint64_t inc, std::uint64_t limit) {
  if (inc == kn::kUnsure) return classSteps(limit);
  if (!endsClearOfTop(ulps_ + inc)) return Taken::NeedsExactStep;
  ulps_ += inc;  // past a
  n_ += 1;
  return Taken::PassedA;
}

bool StepsInBinade::byBlocks(std::uint64_t limit) {
  REIHE_CHECK(limit <= lastN());
  alignas(64) std::uint64_t sums[kBatch];
  while (n_ < limit) {
    const std::uint64_t blocks = (limit - n_) / kn::kBlock;
    if (blocks == 0) return termByTerm(limit);
    const int count = static_cast<int>(std::min<std::uint64_t>(blocks, kBatch));
    kernels_.blockSums(static_cast<double>(n_ + 1), binade_.ulpsPerUnit(), count, sums);
    for (int b = 0; b < count; ++b) {
      // An unsure block's flag makes `after` fail the test.
      const std::uint64_t after = ulps_ + sums[b];
      if (after <= highest_) {
        ulps_ = after;
        n_ += kn::kBlock;
        continue;
      }
      // Its steps one by one; the next blocks' sums hold from the block's end on.
      const std::uint64_t end = n_ + kn::kBlock;
      if (termByTerm(end)) return true;
      if (n_ < end) return false;  // an exact step next
    }
  }
  return false;
}

// From the unsure step to n_ + 1 on, the steps of its class, each adding the
// class's increment for the parity of s before it.
StepsInBinade::Taken StepsInBinade::classSteps(std::uint64_t limit) {
  if (!binade_.hasClosedForm()) return Taken::NeedsExactStep;
  const StepClass c = binade_.classByFormula(n_ + 1);
  const std::uint64_t last = std::min(binade_.endOfClass(c), limit);
  const auto largest = static_cast<std::uint64_t>(c.largest());
  while (n_ < last) {
    if (!endsClearOfTop(ulps_ + largest)) return Taken::NeedsExactStep;
    ulps_ += c.incrementFrom(ulps_);
    n_ += 1;
    if (ulps_ > aUlps_) return Taken::PassedA;
  }
  return Taken::Some;
}

}  // namespace series
