// Whole classes summed before their s is known, against the fast run on one
// thread: the same s at the end and at the last report point passed wherever a
// sum is joined, and no join where the run would come near the binade's top or
// pass a.
#include "series/engine/classes_sum.h"

#include <gtest/gtest.h>

#include <optional>

#include "series/engine/fast_run.h"
#include "series/engine/step_classes.h"
#include "series/engine/stepper.h"
#include "series/numbers/bits.h"
#include "support/binade_16.h"

namespace {

using series::bitsOf;
using series::RunPoint;

using namespace testing_support::binade16;  // s in [16, 32) by its ulps

RunPoint oneThreadAt(RunPoint from, std::uint64_t n) {
  const auto run = series::fastRun(kNever, from);
  return series::advanceTo(*run, n);
}

// The end of the halfway class after `level`.
std::uint64_t afterLevel(std::uint64_t level) {
  return kBinade.endOfClass(series::halfwayClass(level - 1));
}

struct Range {
  const char* what;
  std::uint64_t from;
  std::uint64_t bottom;  // the last level whose classes it holds
};

// Levels of about 7 million ulps (almost no halfway class holds an n), past the
// report point 5 * 10^7; and low levels past the halfway class of 6.5 ulps,
// which holds many, and past many report points.
const Range kRanges[] = {{"high levels", 40'000'000, 5'000'000},
                         {"halfway 6.5", 43302211135468, 6}};

TEST(ClassesSum, JoinedWhereTheRunEndsAtAOrOneLargestStepBelowTheTop) {
  for (const Range& r : kRanges) {
    SCOPED_TRACE(r.what);
    const std::uint64_t to = afterLevel(r.bottom);
    const std::optional<series::ClassesSum> sum = series::sumClasses(kExponent, r.from, to);
    ASSERT_TRUE(sum);
    ASSERT_NE(sum->passedN, 0u);
    for (const std::uint64_t start : {std::uint64_t{1'000'001}, std::uint64_t{1'000'002}}) {
      SCOPED_TRACE(start);
      const RunPoint at{r.from, sAt(start)};
      const RunPoint want = oneThreadAt(at, to);
      const std::optional<series::ClassesJoined> joined = series::joinClasses(at, *sum, kNever);
      ASSERT_TRUE(joined);
      EXPECT_EQ(joined->end.n, to);
      EXPECT_EQ(bitsOf(joined->end.s), bitsOf(want.s));
      EXPECT_EQ(joined->lastPassed.n, sum->passedN);
      EXPECT_EQ(bitsOf(joined->lastPassed.s), bitsOf(oneThreadAt(at, sum->passedN).s));
      // a at the end is not passed; an ulp below it is.
      EXPECT_TRUE(series::joinClasses(at, *sum, want.s));
      EXPECT_FALSE(series::joinClasses(at, *sum, sAt(kBinade.ulpsOf(want.s) - 1)));
    }
    // Ends one largest step below the highest clear s, and one ulp above that.
    const std::uint64_t last = series::kHighestClearUlps - sum->largestStep;
    for (const std::uint64_t over : {0, 1}) {
      const std::uint64_t start = last + over - sum->fromEven;
      const RunPoint at{r.from, sAt(start)};
      const std::uint64_t added = (start & 1) != 0 ? sum->fromOdd : sum->fromEven;
      const auto joined = series::joinClasses(at, *sum, kNever);
      EXPECT_EQ(joined.has_value(), start + added <= last) << over;
      if (joined) {
        EXPECT_EQ(bitsOf(joined->end.s), bitsOf(oneThreadAt(at, to).s));
      }
    }
  }
}

TEST(ClassesSum, NoneWhereTheWalkDoesNotTakeEveryClass) {
  const std::uint64_t from = 40'000'000, to = afterLevel(6'000'000);
  EXPECT_FALSE(series::sumClasses(kExponent, from, to - 1));  // not the end of a class
  EXPECT_FALSE(series::sumClasses(1, from, to));              // [2, 4): not walked
  EXPECT_FALSE(series::sumClasses(kExponent, to, from));
  // Past the halfway class of 1/2 ulp s stands still: that class never ends.
  EXPECT_FALSE(series::sumClasses(kExponent, afterLevel(2), afterLevel(1) + 1000));
  // A sum of another binade than the one s is in, and one from another n.
  const auto sum = series::sumClasses(kExponent, from, to);
  ASSERT_TRUE(sum);
  EXPECT_FALSE(series::joinClasses({from, 40.0}, *sum, kNever));
  EXPECT_FALSE(series::joinClasses({from + 1, 20.0}, *sum, kNever));
}

}  // namespace
