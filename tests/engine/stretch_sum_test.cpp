// Stretches summed before their s is known, against the steps taken in order: the
// same s wherever a sum is joined, and no join where the run's steps would come
// near the binade's top or pass a.
#include "series/engine/stretch_sum.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "series/engine/step_classes.h"
#include "series/engine/term_by_term.h"
#include "series/numbers/bits.h"

namespace {

using series::bitsOf;
using series::fromBits;
using series::RunPoint;

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr int kExponent = 4;  // s in [16, 32)
const series::Binade kBinade(kExponent);

double sAt(std::uint64_t ulps) { return fromBits(bitsOf(kBinade.base()) + ulps); }

// n around 10^9 and around the halfway class of 6.5 ulps, from s of either parity.
TEST(StretchSum, JoinedWhereTheRunEndsAtAOrOneLargestStepBelowTheTop) {
  for (const std::uint64_t from : {std::uint64_t{1'000'000'000}, std::uint64_t{43302211135468}}) {
    const std::uint64_t to = from + 10'000'000;
    const std::optional<series::StretchSum> sum = series::sumStretch(kExponent, from, to);
    ASSERT_TRUE(sum);
    for (const std::uint64_t start : {std::uint64_t{1'000'001}, std::uint64_t{1'000'002}}) {
      const RunPoint at{from, sAt(start)};
      const RunPoint want = series::addTermsUpTo(at, to, kNever);
      const std::uint64_t end = kBinade.ulpsOf(want.s);
      const std::optional<RunPoint> joined = series::joinStretch(at, *sum, kNever);
      ASSERT_TRUE(joined);
      EXPECT_EQ(bitsOf(joined->s), bitsOf(want.s)) << "from " << from << ", " << start << " ulps";
      // a at the end is not passed; an ulp below it is.
      EXPECT_TRUE(series::joinStretch(at, *sum, want.s));
      EXPECT_FALSE(series::joinStretch(at, *sum, sAt(end - 1)));
    }
    // Ends one largest step below the highest clear s, and one ulp above that.
    const std::uint64_t last = series::kHighestClearUlps - sum->largestStep;
    for (const std::uint64_t over : {0, 1}) {
      const std::uint64_t start = last + over - sum->fromEven;
      const RunPoint at{from, sAt(start)};
      const std::uint64_t added = (start & 1) != 0 ? sum->fromOdd : sum->fromEven;
      const std::optional<RunPoint> joined = series::joinStretch(at, *sum, kNever);
      EXPECT_EQ(joined.has_value(), start + added <= last) << "from " << from << ", " << over;
      if (joined) {
        EXPECT_EQ(bitsOf(joined->s), bitsOf(series::addTermsUpTo(at, to, kNever).s));
      }
    }
  }
}

TEST(StretchSum, NoneWhereTheKernelsDoNotTakeEveryStep) {
  EXPECT_FALSE(series::sumStretch(kExponent, 1000, 2'000'000));  // below where they begin
  EXPECT_FALSE(
      series::sumStretch(kExponent, std::uint64_t{1} << 53, (std::uint64_t{1} << 53) + 10));
  EXPECT_FALSE(series::sumStretch(0, 1'000'000, 2'000'000));  // [1, 2): no closed form
  // A sum of another binade than the one s is in.
  const auto sum = series::sumStretch(kExponent, 1'000'000'000, 1'010'000'000);
  ASSERT_TRUE(sum);
  EXPECT_FALSE(series::joinStretch({1'000'000'000, 40.0}, *sum, kNever));
}

}  // namespace
