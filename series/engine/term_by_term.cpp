#include "series/engine/term_by_term.h"

#include <algorithm>
#include <cmath>

#include "series/engine/step.h"
#include "series/engine/step_classes.h"
#include "series/engine/steps_in_binade.h"

// Every term is added in the order of n: where the kernels take the steps, by
// StepsInBinade::byBlocks (steps_in_binade.cpp says why they are addTerm's: the
// increments of a block of sure steps are summed first, each step's own, and
// the block's sum is added to s),
// every other step (below kAheadFrom, near a binade's top, in [1, 2) where there
// is no closed form, past 2^53) as an exact step.

namespace series {

RunPoint addTermsUpTo(RunPoint at, std::uint64_t limit, double a) {
  while (at.n < limit) {
    // A start above a takes the exact step that finishes, as the plain loop does;
    // the steps in a binade need a at or above s.
    if (const int e = std::ilogb(at.s); at.s <= a && StepsInBinade::canTake(e, at)) {
      const Binade binade(e);
      StepsInBinade steps(binade, at, a);
      const bool passed = steps.byBlocks(std::min(limit, StepsInBinade::lastN()));
      at = steps.where();
      if (passed || at.n == limit) return at;
    }
    at.n += 1;  // an exact step
    at.s = addTerm(at.s, at.n);
    if (at.s > a) return at;
  }
  return at;
}

}  // namespace series
