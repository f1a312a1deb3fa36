// The closed form of the step classes against exact steps: the class of the
// step to n by one division (classByFormula) and the ends of the classes
// (endOfClass) must agree with the two exact steps of classBySteps everywhere,
// above all where N / n lies closest to a class edge.
#include "series/engine/step_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using series::Binade;
using series::classDivisor;
using series::ClassPlace;
using series::halfwayClass;
using series::StepClass;

constexpr std::uint64_t kMaxN = UINT64_MAX;

// The parts written one after the other (operator+ on strings trips GCC 12's -Wrestrict).
template <class... Parts>
std::string text(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

std::string show(StepClass c) { return text("{", c.fromEven, ", ", c.fromOdd, "}"); }

// The class of the step to n by the closed form against exact steps.
::testing::AssertionResult formulaMatchesSteps(const Binade& b, std::uint64_t n) {
  const StepClass byFormula = b.classByFormula(n), bySteps = b.classBySteps(n);
  if (byFormula == bySteps) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "e = " << b.exponent() << ", n = " << n << ": by formula "
                                       << show(byFormula) << ", by steps " << show(bySteps);
}

// classBySteps needs 1/n < 2^e / 2: n >= 2 in the binade [2, 4).
std::uint64_t smallestN(int e) { return e == 1 ? 2 : 1; }

// Binades with their own name in the test's name.
std::string binadeName(const ::testing::TestParamInfo<int>& info) { return text("e", info.param); }

class ClosedFormRandomN : public ::testing::TestWithParam<int> {};

// Every bit length of n, a thousand draws each.
TEST_P(ClosedFormRandomN, MatchesTheStepsInEveryBitLength) {
  const Binade b(GetParam());
  std::mt19937_64 random(0x5eed0000u + GetParam());
  int halfway = 0;
  for (int length = 1; length <= 63; ++length) {
    const std::uint64_t low = std::uint64_t{1} << (length - 1);
    for (int i = 0; i < 1000; ++i) {
      const std::uint64_t n = low + (random() & (low - 1));
      if (n < smallestN(b.exponent())) continue;
      ASSERT_TRUE(formulaMatchesSteps(b, n));
      halfway += b.classBySteps(n).isHalfway();
    }
  }
  // Higher up, halfway steps are a few small n at most: the draws need not meet them.
  if (b.exponent() <= 20) {
    EXPECT_GT(halfway, 0) << "the draws hold no halfway step";
  }
}

INSTANTIATE_TEST_SUITE_P(, ClosedFormRandomN, ::testing::Values(1, 2, 3, 4, 5, 20, 52, 63),
                         binadeName);

// The end of the class before p in the order by n: level m, the halfway class
// after it, level m - 1.
std::uint64_t endBefore(const Binade& b, ClassPlace p) {
  return b.endOfClass(p.halfway ? ClassPlace{p.level, false}.stepClass()
                                : ClassPlace{p.level + 1, true}.stepClass());
}

class ClosedFormClassEnds : public ::testing::TestWithParam<int> {};

// Each class of the sample, taken from its end: its first and its last n have
// the class by exact steps, the n after the last has another. An empty
// class ends where the class before it does.
TEST_P(ClosedFormClassEnds, AreWhereTheExactStepsChangeClass) {
  const Binade b(GetParam());
  // The highest level whose class holds an n of the binade's reach; for e = 1,
  // also n >= 2 before it.
  std::uint64_t highest = (b.numerator() + 2047) / series::kGridSteps;
  if (b.exponent() == 1) highest /= 4;
  if (highest == 0) highest = 1;  // the halfway class of 1/2 ulp at n = 1 (e = 53)
  std::vector<std::uint64_t> levels;
  for (std::uint64_t m = 1; m <= 256 && m <= highest; ++m) levels.push_back(m);
  std::mt19937_64 random(0xc1a55u + GetParam());
  if (highest > 256) {
    std::uniform_real_distribution<double> logLevel(std::log(257.0),
                                                    std::log(static_cast<double>(highest)));
    for (int i = 0; i < 20000; ++i) {
      const auto m = static_cast<std::uint64_t>(std::exp(logLevel(random)));
      levels.push_back(m < highest ? m : highest);
    }
  }
  int nonEmptyHalfway = 0;
  for (const std::uint64_t m : levels) {
    for (const bool halfway : {false, true}) {
      const StepClass c = ClassPlace{m, halfway}.stepClass();
      const std::uint64_t end = b.endOfClass(c), before = endBefore(b, {m, halfway});
      const auto where = [&] {
        return text("e = ", b.exponent(), ", class ", show(c), " from n = ", before + 1, " to ",
                    end);
      };
      ASSERT_GE(end, before) << where();
      if (end == before) continue;  // empty
      nonEmptyHalfway += halfway;
      ASSERT_EQ(b.classBySteps(before + 1), c) << where();
      ASSERT_EQ(b.classBySteps(end), c) << where();
      const StepClass after = b.classBySteps(end + 1);
      ASSERT_NE(after, c) << where();
      ASSERT_EQ(b.classByFormula(end + 1), after) << where();
      ASSERT_EQ(b.classOf(end), c) << where();
    }
  }
  if (b.exponent() <= 20) {
    EXPECT_GT(nonEmptyHalfway, 0) << "the sample holds no halfway class";
  }
}

INSTANTIATE_TEST_SUITE_P(, ClosedFormClassEnds, ::testing::Values(1, 2, 3, 4, 5, 20, 52, 53),
                         binadeName);

// n where the closed form's argument is tightest: |N - D n| = 1 for an odd class
// edge D = 4096 m +- 2047, so N / n misses the edge by exactly 1 / n. They are the
// divisors of 2^(64-e) +- 1 with such a cofactor; the test checks that too.
struct TightCase {
  int e;
  std::uint64_t n;
};

void PrintTo(const TightCase& c, std::ostream* os) { *os << "e = " << c.e << ", n = " << c.n; }

class ClosedFormTightEdges : public ::testing::TestWithParam<TightCase> {};

TEST_P(ClosedFormTightEdges, MatchTheSteps) {
  const TightCase& c = GetParam();
  const Binade b(c.e);
  const std::uint64_t numerator = b.numerator();
  const bool below = (numerator - 1) % c.n == 0, above = (numerator + 1) % c.n == 0;
  ASSERT_TRUE(below || above);
  const std::uint64_t edge = (below ? numerator - 1 : numerator + 1) / c.n;
  ASSERT_TRUE(edge % series::kGridSteps == 2047 || edge % series::kGridSteps == 2049) << edge;
  for (std::uint64_t n = c.n - 1; n <= c.n + 1; ++n) {
    if (n >= smallestN(c.e)) {
      EXPECT_TRUE(formulaMatchesSteps(b, n));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    , ClosedFormTightEdges,
    ::testing::Values(  // found by factoring 2^k +- 1
        TightCase{4, 3778199988225}, TightCase{4, 576202901505}, TightCase{4, 5928097791},
        TightCase{4, 1075841025}, TightCase{4, 1071646719}, TightCase{4, 194484225},
        TightCase{4, 2000895}, TightCase{4, 305151}, TightCase{8, 290778761215},
        TightCase{8, 247809}, TightCase{9, 17600780175361}, TightCase{9, 2047},
        TightCase{9, 17583600302081}, TightCase{9, 2049}, TightCase{20, 8594130945},
        TightCase{20, 8585742335}, TightCase{20, 2049}, TightCase{20, 2047}, TightCase{22, 2099201},
        TightCase{22, 2095105}, TightCase{31, 4196353}, TightCase{31, 2047}, TightCase{31, 4192257},
        TightCase{31, 2049}, TightCase{42, 2049}, TightCase{42, 2047}, TightCase{53, 1}),
    [](const ::testing::TestParamInfo<TightCase>& info) {
      return text("e", info.param.e, "_n", info.param.n);
    });

// The n at the limits of the integer and double ranges, in every binade of the
// closed form, and every small n of the lowest binades.
TEST(ClosedForm, MatchesTheStepsAtTheEdgesOfN) {
  const std::uint64_t edges[] = {1,
                                 2,
                                 3,
                                 (std::uint64_t{1} << 51) - 1,
                                 std::uint64_t{1} << 51,
                                 (std::uint64_t{1} << 51) + 1,
                                 (std::uint64_t{1} << 52) - 1,
                                 std::uint64_t{1} << 52,
                                 (std::uint64_t{1} << 52) + 1,
                                 (std::uint64_t{1} << 53) + 1,
                                 std::uint64_t{1} << 63,
                                 kMaxN - 1,
                                 kMaxN};
  for (int e = 1; e <= 63; ++e) {
    const Binade b(e);
    ASSERT_TRUE(b.hasClosedForm());
    for (const std::uint64_t n : edges) {
      if (n >= smallestN(e)) {
        EXPECT_TRUE(formulaMatchesSteps(b, n));
      }
    }
    EXPECT_EQ(b.classByFormula(kMaxN), (StepClass{0, 0})) << "e = " << e;
    EXPECT_EQ(b.endOfClass({0, 0}), kMaxN);
  }
  for (int e = 1; e <= 5; ++e) {
    const Binade b(e);
    for (std::uint64_t n = smallestN(e); n <= 5000; ++n) ASSERT_TRUE(formulaMatchesSteps(b, n));
  }
  EXPECT_FALSE(Binade(0).hasClosedForm());
  EXPECT_FALSE(Binade(64).hasClosedForm());
}

// 1/2 in [2, 4) is 2^50 ulps; 1/2 in [2^52, 2^53) and 1 in [2^53, 2^54) are half
// an ulp, tied to even.
TEST(ClosedForm, GivesTheKnownIncrements) {
  EXPECT_EQ(Binade(1).classByFormula(2), (StepClass{1ll << 50, 1ll << 50}));
  EXPECT_EQ(Binade(52).classByFormula(1), (StepClass{1, 1}));
  EXPECT_EQ(Binade(52).classByFormula(2), (StepClass{0, 1}));
  EXPECT_EQ(Binade(53).classByFormula(1), (StepClass{0, 1}));
  EXPECT_EQ(Binade(63).classByFormula(1), (StepClass{0, 0}));
}

TEST(ClosedForm, PlacesAndClassesRoundTrip) {
  const std::uint64_t levels[] = {
      1, 2, 3, 4, 1000, 1001, std::uint64_t{1} << 40, (std::uint64_t{1} << 50) + 1};
  for (const std::uint64_t m : levels) {
    for (const bool halfway : {false, true}) {
      const StepClass c = ClassPlace{m, halfway}.stepClass();
      SCOPED_TRACE(show(c));
      EXPECT_EQ(c.isHalfway(), halfway);
      // The largest increment of the halfway class after level m is m again.
      EXPECT_EQ(c.largest(), static_cast<std::int64_t>(m));
      const ClassPlace back = ClassPlace::of(c);
      EXPECT_EQ(back.level, m);
      EXPECT_EQ(back.halfway, halfway);
    }
  }
  EXPECT_EQ((ClassPlace{0, false}).stepClass(), (StepClass{0, 0}));
  // The classes by exact steps around halfway ones.
  const Binade b(4);
  int halfway = 0;
  for (std::uint64_t n = 999'000'000; n < 999'100'000; ++n) {
    const StepClass c = b.classBySteps(n);
    halfway += c.isHalfway();
    ASSERT_EQ(ClassPlace::of(c).stepClass(), c) << "n = " << n;
  }
  EXPECT_GT(halfway, 0);
}

}  // namespace
