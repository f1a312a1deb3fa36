// The bulk kernels and the class walk against exact steps and exact integers:
// - block sums and single increments against classBySteps, where the kernels call
//   a step sure, above all near halves and at the largest ratio they take;
// - class ends against integer division, where the double quotient lies just
//   beside a whole number and at the boundary of an empty halfway class;
// - whole walks of classes against the same n taken one exact step at a time.
// The kernels' tests run each kernel set of this machine and each built with
// emulated intrinsics (support/tested_kernel_sets.h), the AVX-512, AVX2 and NEON
// sets among them on every machine with SIMDe; the walks use the engine's choice.
#include "series/engine/bulk_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "series/engine/class_walk.h"
#include "series/engine/step.h"
#include "series/engine/step_classes.h"
#include "series/numbers/bits.h"
#include "support/test_names.h"
#include "support/tested_kernel_sets.h"

namespace series::kernels {

// A kernel set by its name, not its address, in the tests' parameters.
static void PrintTo(const KernelSet* set, std::ostream* os) { *os << set->name; }

}  // namespace series::kernels

namespace {

namespace k = series::kernels;
using series::Binade;
using series::classDivisor;
using series::ClassPlace;
using series::StepClass;
using testing_support::identifier;

// The parts written one after the other (operator+ on strings trips GCC 12's -Wrestrict).
template <class... Parts>
std::string text(const Parts&... parts) {
  std::ostringstream out;
  (out << ... << parts);
  return out.str();
}

std::vector<const k::KernelSet*> kernelSets() { return testing_support::testedKernelSets(); }

// The sets other than the portable one, which they are held to.
std::vector<const k::KernelSet*> otherKernelSets() {
  std::vector<const k::KernelSet*> sets = kernelSets();
  sets.erase(sets.begin());
  return sets;
}

// A test of the kernel sets: the emulations' models draw from a stream seeded
// alike for every test, whatever ran before.
template <class Param>
class KernelSetTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override { testing_support::seedEmulations(0x6b65726e656c); }
};

std::string setName(const ::testing::TestParamInfo<const k::KernelSet*>& info) {
  return identifier(info.param->name);
}

double ulpsPerUnit(int e) { return std::ldexp(1.0, 52 - e); }

// --- Block sums and increments ------------------------------------------------

// Where the blocks of a test start: a stretch of 1024 blocks from `first`, and
// blocks around the n within 1e-3 of a half ulp found in the 2^16 n after it.
struct BlockRange {
  const char* name;
  int e;
  std::uint64_t first;
  // Where R lies within 1/4096 + 2^-16 of 1/2 for all of them, no step is sure.
  bool noneSure = false;
};

void PrintTo(const BlockRange& r, std::ostream* os) { *os << r.name; }

// A call of the kernel: `blocks` blocks from `first`.
struct BlockCall {
  std::uint64_t first;
  int blocks;
};

// R = 2^(52-e) / n in ulps; its distance from k + 1/2, times 2n: |2 (2^(52-e) mod n) - n|.
std::uint64_t twiceDistanceFromHalf(int e, std::uint64_t n) {
  const std::uint64_t rem = (std::uint64_t{1} << (52 - e)) % n;
  return 2 * rem > n ? 2 * rem - n : n - 2 * rem;
}

std::vector<BlockCall> blockCalls(const BlockRange& range) {
  std::vector<BlockCall> calls{{range.first, 1024}};
  // Three blocks with a step near a half in the middle one, at changing lanes.
  const std::uint64_t from = range.first + 2 * k::kBlock;
  for (std::uint64_t n = from; n < from + (1 << 16) && calls.size() <= 48; ++n) {
    if (twiceDistanceFromHalf(range.e, n) * 1000 < n) calls.push_back({n - k::kBlock - n % 61, 3});
  }
  return calls;
}

const BlockRange kBlockRanges[] = {
    // The largest ratio the kernels take: 2^(52-e) / first = 2^36.
    {"e3_largest_ratio", 3, 8192},
    {"e4_largest_ratio", 4, 4096},
    {"e2_largest_ratio", 2, 16384},
    // The binade [1, 2), which has no closed form: the steps' 1/n rounded to 64
    // bits may move R across a class edge there, by at most 2^-28.
    {"e0_largest_ratio", 0, 65536},
    {"e0_1e6", 0, 1'000'000},
    {"e4_8192", 4, 8192},
    // The largest ratio of the AVX-512 set's coarse reciprocal: 2^48 / 2^23 = 2^25.
    {"e4_largest_coarse_ratio", 4, std::uint64_t{1} << 23},
    {"e3_1e6", 3, 1'000'000},
    {"e4_1e6", 4, 1'000'000},
    {"e3_3.3e7", 3, 33'000'000},
    {"e4_3.3e7", 4, 33'000'000},
    {"e4_1e9", 4, 1'000'000'000},
    {"e30_from_1", 30, 1},
    // Across the end of the class of 1 ulp, R = 1/2 exactly at n = 2^23, and the
    // end of the halfway class of 1/2 ulp.
    {"e30_across_half_an_ulp", 30, (std::uint64_t{1} << 34) / classDivisor(1) - 10'000},
    // The same ends where a block's R hardly changes: every step unsure.
    {"e3_end_of_1_ulp", 3, (std::uint64_t{1} << 61) / classDivisor(1) - 30'000, true},
    {"e3_end_of_half_ulp", 3, (std::uint64_t{1} << 61) / (classDivisor(1) - 2) - 30'000, true},
};

std::string setAndRangeName(
    const ::testing::TestParamInfo<std::tuple<const k::KernelSet*, BlockRange>>& info) {
  return text(identifier(std::get<0>(info.param)->name), "_",
              identifier(std::get<1>(info.param).name));
}

class BulkKernelsBlocks : public KernelSetTest<std::tuple<const k::KernelSet*, BlockRange>> {};

TEST_P(BulkKernelsBlocks, SureBlocksSumTheExactIncrements) {
  const auto [set, range] = GetParam();
  const Binade b(range.e);
  int sure = 0, unsure = 0, halfwaySteps = 0;
  for (const BlockCall& call : blockCalls(range)) {
    std::vector<std::uint64_t> out(call.blocks);
    set->blockSums(static_cast<double>(call.first), ulpsPerUnit(range.e), call.blocks, out.data());
    for (int i = 0; i < call.blocks; ++i) {
      const std::uint64_t first = call.first + k::kBlock * static_cast<std::uint64_t>(i);
      std::uint64_t sum = 0;
      bool halfway = false;
      for (std::uint64_t n = first; n < first + k::kBlock; ++n) {
        const StepClass c = b.classBySteps(n);
        sum += static_cast<std::uint64_t>(c.fromEven);
        halfway |= c.isHalfway();
        halfwaySteps += c.isHalfway();
      }
      if ((out[i] & k::kUnsure) != 0) {
        ++unsure;
        continue;
      }
      ++sure;
      ASSERT_FALSE(halfway) << "a halfway step in the sure block from n = " << first;
      ASSERT_EQ(out[i], sum) << "the block from n = " << first;
    }
  }
  if (!range.noneSure) {
    EXPECT_GT(sure, 0);
  }
  EXPECT_GT(unsure, 0);
  EXPECT_GT(halfwaySteps, 0);
}

INSTANTIATE_TEST_SUITE_P(, BulkKernelsBlocks,
                         ::testing::Combine(::testing::ValuesIn(kernelSets()),
                                            ::testing::ValuesIn(kBlockRanges)),
                         setAndRangeName);

class BulkKernelsIncrements : public KernelSetTest<std::tuple<const k::KernelSet*, BlockRange>> {};

TEST_P(BulkKernelsIncrements, SureOnesAreTheExactOnes) {
  const auto [set, range] = GetParam();
  const Binade b(range.e);
  int sure = 0, halfwaySteps = 0;
  for (const BlockCall& call : blockCalls(range)) {
    // A count that is no multiple of eight leaves the vector kernel a part of a
    // vector; the guard after it must stay unwritten.
    const int count = call.blocks * k::kBlock - 3;
    std::vector<std::uint64_t> out(count + 1, 0xa5a5a5a5a5a5a5a5);
    set->increments(static_cast<double>(call.first), ulpsPerUnit(range.e), count, out.data());
    ASSERT_EQ(out[count], 0xa5a5a5a5a5a5a5a5) << "written beyond the count";
    for (int i = 0; i < count; ++i) {
      const std::uint64_t n = call.first + i;
      const StepClass c = b.classBySteps(n);
      halfwaySteps += c.isHalfway();
      if (out[i] == k::kUnsure) continue;
      ++sure;
      ASSERT_FALSE(c.isHalfway()) << "the halfway step to n = " << n << " called sure";
      ASSERT_EQ(out[i], static_cast<std::uint64_t>(c.fromEven)) << "n = " << n;
    }
  }
  if (!range.noneSure) {
    EXPECT_GT(sure, 0);
  }
  EXPECT_GT(halfwaySteps, 0);
}

INSTANTIATE_TEST_SUITE_P(, BulkKernelsIncrements,
                         ::testing::Combine(::testing::ValuesIn(kernelSets()),
                                            ::testing::ValuesIn(kBlockRanges)),
                         setAndRangeName);

// Whether the step to n lies so near the line between sure and unsure that sets
// may call it either way: R = 2^(52-e) / n within kQuotientError of kSure from a
// whole number (a little more, for the double here). Either call is right there:
// a step called sure lies within kClassHalfWidth of its whole number of ulps.
bool eitherCallRight(int e, std::uint64_t n) {
  const std::uint64_t rem = (std::uint64_t{1} << (52 - e)) % n;
  const double distance = static_cast<double>(std::min(rem, n - rem)) / static_cast<double>(n);
  return std::fabs(distance - k::kSure) <= k::kQuotientError * (1 + 0x1p-10);
}

// Every other set computes what the portable one does: the same flags (but for
// steps where either call is right), and the same sums and increments wherever
// both are sure (an unsure one is of no use).
class BulkKernelsAgainstPortable : public KernelSetTest<const k::KernelSet*> {};

TEST_P(BulkKernelsAgainstPortable, FlagForFlag) {
  const k::KernelSet& set = *GetParam();
  int compared = 0, eitherWay = 0;
  for (const BlockRange& range : kBlockRanges) {
    for (const BlockCall& call : blockCalls(range)) {
      const auto first = static_cast<double>(call.first);
      // `steps` steps of each result, from `call.first + steps * i`.
      const auto compare = [&](auto kernel, int count, std::uint64_t steps) {
        std::vector<std::uint64_t> portable(count), other(count);
        (k::portable().*kernel)(first, ulpsPerUnit(range.e), count, portable.data());
        (set.*kernel)(first, ulpsPerUnit(range.e), count, other.data());
        for (int i = 0; i < count; ++i) {
          const std::uint64_t from = call.first + steps * static_cast<std::uint64_t>(i);
          bool either = false;
          for (std::uint64_t n = from; n < from + steps; ++n) either |= eitherCallRight(range.e, n);
          const bool portableSure = (portable[i] & k::kUnsure) == 0;
          const bool otherSure = (other[i] & k::kUnsure) == 0;
          if (portableSure && otherSure) {
            ASSERT_EQ(portable[i], other[i]) << range.name << ", from n = " << from;
          }
          if (either) {
            eitherWay += portableSure != otherSure;
            continue;
          }
          ++compared;
          ASSERT_EQ(portableSure, otherSure) << range.name << ", from n = " << from;
        }
      };
      compare(&k::KernelSet::blockSums, call.blocks, k::kBlock);
      if (HasFatalFailure()) return;
      compare(&k::KernelSet::increments, call.blocks * k::kBlock - 5, 1);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(compared, 500'000);
  RecordProperty("calledOtherwiseWhereEitherIsRight", eitherWay);
}

INSTANTIATE_TEST_SUITE_P(, BulkKernelsAgainstPortable, ::testing::ValuesIn(otherKernelSets()),
                         setName);
// A build without SIMDe on a processor without AVX2 or NEON has no other set.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BulkKernelsAgainstPortable);

// --- Class ends ---------------------------------------------------------------

class BulkKernelsClassEnds : public KernelSetTest<const k::KernelSet*> {
 protected:
  // One call of the kernel against integer division, with and without halfwayCommon.
  void check(std::uint64_t numerator, std::uint64_t top, std::uint64_t before, int groups) {
    const k::KernelSet& set = *GetParam();
    const std::size_t levels = 8 * static_cast<std::size_t>(groups);
    for (const bool halfwayCommon : {false, true}) {
      // Filled beforehand, so that a value left unwritten shows.
      std::vector<std::uint64_t> sums(groups, 0xa5a5a5a5a5a5a5a5), ends(levels, 0xa5a5a5a5a5a5a5a5),
          halfEnds(levels, 0xa5a5a5a5a5a5a5a5);
      std::vector<std::uint8_t> halfway(groups, 0xa5);
      set.classEnds(numerator, top, before, groups, sums.data(), ends.data(), halfEnds.data(),
                    halfway.data(), halfwayCommon);
      std::uint64_t previous = before;  // E(m + 1)
      for (int g = 0; g < groups; ++g) {
        std::uint64_t sum = 0;
        for (int j = 0; j < 8; ++j) {
          const std::size_t i = 8 * g + j;
          const std::uint64_t m = top - i, d = classDivisor(m);
          const std::uint64_t end = numerator / d, halfEnd = numerator / (d - 2);
          const auto where = [&] {
            return text("N = ", numerator, ", level ", m, " (top ", top, ", D = ", d,
                        ", halfwayCommon ", halfwayCommon, ")");
          };
          ASSERT_EQ(ends[i], end) << where();
          ASSERT_EQ(halfEnds[i], halfEnd) << where();
          ASSERT_EQ((halfway[g] >> j) & 1, halfEnd != end ? 1 : 0) << where();
          sum += m * (end - previous);
          previous = end;
        }
        if (!halfwayCommon && halfway[g] == 0) {
          ASSERT_EQ(sums[g], sum) << "N = " << numerator << ", top " << top << ", group " << g;
          ++sumsChecked_;
        }
      }
    }
  }

  // Where the class of `top + 1` ends: the natural start of a table from top.
  static std::uint64_t endAbove(std::uint64_t numerator, std::uint64_t top) {
    return numerator / classDivisor(top + 1);
  }

  int sumsChecked_ = 0;
};

TEST_P(BulkKernelsClassEnds, AreTheQuotientsForRandomTops) {
  std::mt19937_64 random(0xe4d5);
  std::uniform_real_distribution<double> logTop(std::log(65.0), std::log(0x1p25));
  for (int e = 2; e <= 5; ++e) {
    const std::uint64_t numerator = std::uint64_t{1} << (64 - e);
    for (int i = 0; i < 300; ++i) {
      const auto top = static_cast<std::uint64_t>(std::exp(logTop(random)));
      // Every third table starts inside the class of top, as a walk may.
      std::uint64_t before = endAbove(numerator, top);
      if (i % 3 == 0) before += random() % (numerator / classDivisor(top) - before + 1);
      check(numerator, top, before, 8);
      if (HasFatalFailure()) return;
    }
    // Levels whose divisors are not exact doubles (the vector kernel leaves them
    // to the portable one).
    for (const std::uint64_t top : {(std::uint64_t{1} << 41) + 1, (std::uint64_t{1} << 42) + 3}) {
      check(numerator, top, endAbove(numerator, top), 3);
    }
  }
  EXPECT_GT(sumsChecked_, 0);
}

// Levels whose quotient N / D or N / (D - 2) lies within about four times the
// quotient's error bound, Q 2^-52, of a whole number: the double quotient then
// may land on the wrong side, and only the remainder puts it right.
TEST_P(BulkKernelsClassEnds, AreTheQuotientsBesideWholeNumbers) {
  int justBelow = 0, justAbove = 0, truncationWrong = 0;
  for (int e = 2; e <= 5; ++e) {
    const std::uint64_t numerator = std::uint64_t{1} << (64 - e);
    const std::uint64_t near = numerator >> 50;      // Q 2^-50 times D, about
    for (std::uint64_t m = 2; m < (1 << 19); ++m) {  // the kernels take levels from 2
      bool hard = false;
      for (const std::uint64_t d : {classDivisor(m), classDivisor(m) - 2}) {
        const std::uint64_t rem = numerator % d;
        if (rem < near) {
          ++justAbove;
          hard = true;
        } else if (d - rem < near) {
          ++justBelow;
          hard = true;
        }
        // The quotient rounded to a double (stored: the x87 would keep 64 bits).
        const volatile double quotient = static_cast<double>(numerator) / static_cast<double>(d);
        truncationWrong += static_cast<std::uint64_t>(quotient) != numerator / d;
      }
      if (!hard) continue;
      // The hard level at changing lanes of two groups.
      const std::uint64_t top = m + m % 16 < 17 ? 17 : m + m % 16;
      check(numerator, top, endAbove(numerator, top), 2);
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(justBelow, 10);
  EXPECT_GT(justAbove, 10);
  // Without the correction the portable kernel would fail on these.
  EXPECT_GT(truncationWrong, 0);
}

// Levels where remainder + 2 E(m) = D - 1: the halfway class after them holds
// one n, E(m) + 1 (found by factoring 2^(64-e) - 1). D - 2 cannot occur there:
// it would make the odd D - 2 divide 2^(64-e).
struct OneStepHalfway {
  int e;
  std::uint64_t level;
};

TEST_P(BulkKernelsClassEnds, SeeTheHalfwayClassesOfOneStep) {
  // (e = 53 has one more at level 1, below the levels the kernels take.)
  const OneStepHalfway cases[] = {{4, 1447290}, {8, 70990909}, {20, 2096129}};
  for (const OneStepHalfway& c : cases) {
    const std::uint64_t numerator = std::uint64_t{1} << (64 - c.e), d = classDivisor(c.level);
    const std::uint64_t end = numerator / d;
    ASSERT_EQ(numerator % d + 2 * end, d - 1) << "e = " << c.e << ", level " << c.level;
    ASSERT_EQ(numerator / (d - 2), end + 1);
    const std::uint64_t top = c.level + 3;
    check(numerator, top, endAbove(numerator, top), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(, BulkKernelsClassEnds, ::testing::ValuesIn(kernelSets()), setName);

// --- The class walk -----------------------------------------------------------

// Where a walk starts: at n itself, or at a class edge found from the class of n + 1.
enum class Start {
  AtN,
  BeforeHalfway,     // at the end of a level whose halfway class is not empty
  InsideHalfway,     // one step into a halfway class of two steps or more
  BeforeAClassEnds,  // 1000 steps before the end of the class of n + 1
};

struct WalkCase {
  const char* name;
  int e;
  std::uint64_t n;
  std::uint64_t ulps;  // s = 2^e + ulps ulp
  Start start = Start::AtN;
  std::uint64_t classes = UINT64_MAX;
  std::uint64_t lastN = UINT64_MAX;
  std::uint64_t aUlps = UINT64_MAX;
  std::uint64_t nextPoint = UINT64_MAX;
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class ClassWalkFrom : public ::testing::TestWithParam<WalkCase> {
 protected:
  static std::uint64_t startN(const Binade& b, const WalkCase& c) {
    std::uint64_t level = ClassPlace::of(b.classOf(c.n + 1)).level;
    if (c.start == Start::AtN) return c.n;
    if (c.start == Start::BeforeAClassEnds) {
      return b.endOfClass(ClassPlace{level, false}.stepClass()) - 1000;
    }
    const std::uint64_t steps = c.start == Start::BeforeHalfway ? 1 : 2;
    for (;; --level) {
      const std::uint64_t end = b.endOfClass(ClassPlace{level, false}.stepClass());
      if (b.endOfClass(ClassPlace{level, true}.stepClass()) >= end + steps) {
        return c.start == Start::BeforeHalfway ? end : end + 1;
      }
    }
  }
};

// s after the exact steps n + 1 .. last from s = 2^e + ulps ulp, in ulps, and
// before the last of them.
struct Stepped {
  std::uint64_t ulps;
  std::uint64_t lastStart;
  std::uint64_t atPoint;  // s at `point`, where the steps pass it
};

Stepped exactSteps(int e, std::uint64_t n, std::uint64_t ulps, std::uint64_t last,
                   std::uint64_t point = 0) {
  const std::uint64_t base = series::bitsOf(std::ldexp(1.0, e));
  double s = series::fromBits(base + ulps);
  Stepped stepped{ulps, ulps, 0};
  for (std::uint64_t i = n + 1; i <= last; ++i) {
    stepped.lastStart = series::bitsOf(s) - base;
    s = series::addTerm(s, i);
    if (i == point) stepped.atPoint = series::bitsOf(s) - base;
  }
  stepped.ulps = series::bitsOf(s) - base;
  return stepped;
}

TEST_P(ClassWalkFrom, EndsWhereTheExactStepsDo) {
  const WalkCase& c = GetParam();
  const Binade b(c.e);
  const std::uint64_t n = startN(b, c);
  series::WalkPosition at{n, c.ulps, ClassPlace::of(b.classOf(n + 1))};
  if (c.start == Start::BeforeHalfway || c.start == Start::InsideHalfway) {
    ASSERT_TRUE(at.next.halfway);
  }
  const series::WalkLimits limits{c.lastN, c.aUlps, c.nextPoint, c.classes};
  series::PassedPoint passed;
  const std::uint64_t walked = series::walkClasses(b, at, limits, passed);
  ASSERT_GT(walked, 0u);
  ASSERT_LE(walked, c.classes);
  ASSERT_GT(at.n, n);
  ASSERT_LE(at.n, c.lastN);
  // A few 10^7 exact steps at most.
  ASSERT_LE(at.n - n, 40'000'000u);
  const Stepped stepped = exactSteps(c.e, n, c.ulps, at.n, c.nextPoint);
  EXPECT_EQ(at.ulps, stepped.ulps) << "s after n = " << at.n;
  EXPECT_LE(at.ulps, c.aUlps);
  EXPECT_EQ(at.next.stepClass(), b.classBySteps(at.n + 1)) << "the class of n = " << at.n + 1;
  if (c.nextPoint != UINT64_MAX) {
    EXPECT_EQ(passed.n, c.nextPoint);
    EXPECT_EQ(passed.ulps, stepped.atPoint) << "s at the report point";
  } else {
    EXPECT_EQ(passed.n, 0u);
  }
  if (c.classes == UINT64_MAX) {
    // The walk stopped because the next class does not fit: it ends beyond lastN,
    // passes a, or comes too near the binade's top.
    const StepClass next = at.next.stepClass();
    const std::uint64_t end = b.endOfClass(next);
    if (end > c.lastN) return;
    const Stepped rest = exactSteps(c.e, at.n, at.ulps, end);
    EXPECT_TRUE(rest.ulps > c.aUlps || rest.lastStart + static_cast<std::uint64_t>(next.largest()) +
                                               series::kTopClearance >
                                           series::kBinadeUlps)
        << "the class of n = " << at.n + 1 << " to " << end << " would have fit";
  }
}

constexpr std::uint64_t kSomeUlps = 0x0123456789abcull;  // even
constexpr std::uint64_t kTop = series::kBinadeUlps;

INSTANTIATE_TEST_SUITE_P(
    , ClassWalkFrom,
    ::testing::Values(
        // Levels of about 8e6 ulps, four n each: the kernel's sums, rare halfway classes.
        WalkCase{"e4_3.4e7_sums", 4, 34'000'000, kSomeUlps, Start::AtN, 40'000},
        WalkCase{"e2_1e8_sums", 2, 100'000'000, kSomeUlps, Start::AtN, 40'000},
        // Levels of about 3e5 ulps, 3600 n each, halfway classes in most.
        WalkCase{"e4_1e9", 4, 1'000'000'000, kSomeUlps, Start::AtN, 2000},
        WalkCase{"e4_1e9_odd", 4, 1'000'012'345, kSomeUlps + 1, Start::AtN, 2000},
        WalkCase{"e4_1e9_halfway_next_odd", 4, 1'000'000'000, kSomeUlps + 1, Start::BeforeHalfway,
                 1000},
        WalkCase{"e4_3e9_inside_halfway_odd", 4, 3'000'000'000, kSomeUlps + 1, Start::InsideHalfway,
                 200},
        WalkCase{"e4_3e9_inside_halfway_even", 4, 3'000'000'000, kSomeUlps, Start::InsideHalfway,
                 200},
        // Classes of 3.5e7 n: the rest of one, the halfway class after it.
        WalkCase{"e4_1e11_class_end", 4, 100'000'000'000, kSomeUlps, Start::BeforeAClassEnds, 2},
        WalkCase{"e4_1e9_cut_by_lastN", 4, 1'000'000'000, kSomeUlps, Start::AtN, UINT64_MAX,
                 1'001'000'000},
        WalkCase{"e4_1e9_below_a", 4, 1'000'000'000, kSomeUlps, Start::AtN, UINT64_MAX, UINT64_MAX,
                 kSomeUlps + 280'000'000'000},
        WalkCase{"e4_1e9_below_the_top", 4, 1'000'000'000, kTop - 280'000'000'000, Start::AtN},
        WalkCase{"e4_past_a_report_point", 4, 999'000'000, kSomeUlps, Start::AtN, 1000, UINT64_MAX,
                 UINT64_MAX, 1'000'000'000}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return identifier(info.param.name); });

// The classes after n that are not empty, in order, with their ends: where a
// walk from n may stop.
struct ClassEnd {
  std::uint64_t n;
  ClassPlace place;
};

std::vector<ClassEnd> classEndsAfter(const Binade& b, std::uint64_t n, int levels) {
  std::vector<ClassEnd> ends;
  ClassPlace p = ClassPlace::of(b.classOf(n + 1));
  for (int i = 0; i < 2 * levels; ++i) {
    const std::uint64_t end = b.endOfClass(p.stepClass());
    if (end > n && (ends.empty() || end > ends.back().n)) ends.push_back({end, p});
    p = p.halfway ? ClassPlace{p.level - 1, false} : ClassPlace{p.level, true};
  }
  return ends;
}

// A walk takes every whole class that ends at lastN or before, leaves s at a or
// below, and whose steps start clear of the binade's top by their largest
// increment and two ulps; none beyond. Cut at each class end and one n before
// it, at s there and one ulp below, and with s shifted up to end the class
// just too near the top.
TEST(ClassWalk, StopsAtTheLastClassWithinTheLimits) {
  struct From {
    int e;
    std::uint64_t n;
  };
  // The kernel's sums (classes of four n), then halfway classes in most levels.
  for (const From from : {From{4, 34'000'000}, From{4, 1'000'000'000}}) {
    const Binade b(from.e);
    const std::vector<ClassEnd> ends = classEndsAfter(b, from.n, 80);
    const auto walk = [&](std::uint64_t lastN, std::uint64_t aUlps,
                          std::uint64_t ulps = kSomeUlps) {
      series::WalkPosition at{from.n, ulps, ClassPlace::of(b.classOf(from.n + 1))};
      series::PassedPoint passed;
      series::walkClasses(b, at, {lastN, aUlps, UINT64_MAX, UINT64_MAX}, passed);
      return at;
    };
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(walk(ends[0].n - 1, UINT64_MAX).n, from.n) << "the first class ends beyond lastN";
    for (std::size_t i = 1; i < ends.size(); ++i) {
      const std::uint64_t end = ends[i].n, endBefore = ends[i - 1].n;
      SCOPED_TRACE(text("e = ", from.e, ", from n = ", from.n, " to the class end at ", end));
      const series::WalkPosition at = walk(end, UINT64_MAX);
      ASSERT_EQ(at.n, end);
      ASSERT_EQ(walk(end - 1, UINT64_MAX).n, endBefore);
      const series::WalkPosition byA = walk(UINT64_MAX, at.ulps);
      ASSERT_EQ(byA.n, end);
      ASSERT_EQ(byA.ulps, at.ulps);
      ASSERT_EQ(walk(UINT64_MAX, at.ulps - 1).n, endBefore);
      if (ends[i].place.halfway) continue;
      // The last step of a level class adds its largest increment: it ends clear
      // when s there is at most 2^52 - 2 ulps. Shifted by an even count (the
      // parity of s decides halfway steps), s ends at 2^52 or 2^52 - 1.
      const std::uint64_t tooNear = series::kBinadeUlps - (at.ulps & 1);
      ASSERT_EQ(walk(UINT64_MAX, UINT64_MAX, kSomeUlps + (tooNear - at.ulps)).n, endBefore);
    }
  }
}

// A walk over a report point keeps n and s there, also where a group of eight
// levels would end exactly on it. The point is a class end; the walks start at
// the ends of the 16 levels above it, so that the groups fall every way. (Report
// points at class ends are rare where halfway classes are common; these lie in
// levels of the kernel's sums.)
TEST(ClassWalk, KeepsTheReportPointItPasses) {
  struct From {
    int e;
    std::uint64_t point;  // the first report point tried
  };
  for (const From from : {From{4, 30'000'000}, From{2, 10'000'000}}) {
    const int e = from.e;
    const Binade b(e);
    std::uint64_t point = from.point;
    while (b.classOf(point) == b.classOf(point + 1)) {
      point += 10'000'000;
      ASSERT_LT(point, from.point + 1'000'000'000) << "no report point at a class end";
    }
    const std::uint64_t level = ClassPlace::of(b.classOf(point)).level;
    for (std::uint64_t above = 9; above <= 24; ++above) {
      const std::uint64_t start = b.endOfClass(ClassPlace{level + above, false}.stepClass());
      SCOPED_TRACE(text("e = ", e, ", from n = ", start, " over the point ", point));
      const auto walk = [&](std::uint64_t lastN, std::uint64_t nextPoint,
                            series::PassedPoint& passed) {
        series::WalkPosition at{start, kSomeUlps, ClassPlace::of(b.classOf(start + 1))};
        series::walkClasses(b, at, {lastN, UINT64_MAX, nextPoint, UINT64_MAX}, passed);
        return at;
      };
      series::PassedPoint none, passed;
      const series::WalkPosition atPoint = walk(point, UINT64_MAX, none);
      ASSERT_EQ(atPoint.n, point);
      ASSERT_GT(walk(point + 1000, point, passed).n, point);
      EXPECT_EQ(passed.n, point);
      EXPECT_EQ(passed.ulps, atPoint.ulps);
    }
  }
}

}  // namespace
