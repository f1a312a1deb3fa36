// The integer step against what it stands for, s = (double)((long double)s + 1.0L / n):
// - on x86-64 the x87 computes that step in hardware and is the oracle for addTerm:
//   the trajectory from n = 1, random (s, n) drawn several ways, and the hard cases;
// - the reciprocal alone, from its definition in exact integers (on every machine):
//   the step shows a wrong 1/n only rarely (a truncated one passes the trajectory);
// - results recorded from the x87 (trajectories, pairs, hard cases), so every other
//   machine proves the same numbers.
// REIHE_STEP_SCALE (a factor, default 1) scales the counts of the long random checks.
#include "series/engine/step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "series/engine/term_by_term.h"
#include "support/step_cases.h"

namespace {

using namespace step_cases;

std::string show(double x) {
  char text[64];
  std::snprintf(text, sizeof text, "%a (%.17g)", x, x);
  return text;
}

std::string show(const Extended& r) {
  char text[96];
  std::snprintf(text, sizeof text, "%016llx * 2^%d%s%s",
                static_cast<unsigned long long>(r.significand), r.exponent,
                r.negative ? " negative" : "", r.isFinite() ? "" : " not finite");
  return text;
}

double countScale() {
  const char* text = std::getenv("REIHE_STEP_SCALE");
  if (!text) return 1;
  const double scale = std::strtod(text, nullptr);
  return scale > 0 ? scale : 1;
}

std::uint64_t scaled(std::uint64_t count) {
  const double n = static_cast<double>(count) * countScale();
  return n < 1 ? 1 : static_cast<std::uint64_t>(n);
}

// An order-sensitive hash of a sequence of doubles, bit for bit.
struct ResultHash {
  std::uint64_t h = 0x243F6A8885A308D3ull;
  void add(double x) { h = (std::rotl(h, 5) ^ bitsOf(x)) * 0x9E3779B97F4A7C15ull; }
};

std::string hex(std::uint64_t h) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(h));
  return text;
}

::testing::AssertionResult isNearestReciprocal(std::uint64_t n, const Extended& r) {
  const char* why = whyNotNearestReciprocal(n, r);
  if (!why) return ::testing::AssertionSuccess();
  const Value64 expected = nearestReciprocal(n);
  return ::testing::AssertionFailure()
         << "reciprocal(" << n << ") = " << show(r) << ": " << why << "; nearest is "
         << show(Extended{expected.m, expected.e, false, Extended::Kind::Finite});
}

#if REIHE_STEP_HAVE_X87
::testing::AssertionResult x87RoundsToNearestExtended() {
  if (x87RoundsToNearest()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "x87 control word " << hex(x87ControlWord());
}
#endif

// ---- hard cases: the families of step_cases.h at the test's sizes ----------------------

using CaseSink = std::function<void(double s, std::uint64_t n)>;

struct HardKind {
  const char* name;
  std::function<void(const CaseSink&)> generate;
  // What the cases are there for, held on the x87: some must be halfway at the double,
  // some must be decided by the rounding of the sum at 64 bits (known by roundSum).
  bool needsHalfway = false;
  bool needsSumRoundingDecides = false;
};

const std::vector<HardKind>& hardKinds() {
  static const std::vector<HardKind> kinds = {
      {"n within 64 of 2^k, s at binade edges",
       [](const CaseSink& sink) {
         const std::vector<double> ss = edgeValues(99);
         nearPowersOfTwo(0, 64, [&](std::uint64_t n) {
           for (double s : ss) sink(s, n);
         });
       },
       true},
      {"n = 2^64 - 1 and below",
       [](const CaseSink& sink) {
         Random rng{5};
         belowMaxN(edgeValues(99), 2048, rng, 32768, sink);
       }},
      {"sums across a binade edge",  // s = 2^(e+1) - m ulps, 1/n about h/2 ulps
       [](const CaseSink& sink) { acrossBinadeEdges(32, 1, 128, sink); }, true, true},
      {"1/n near (k + 1/2) ulps of s, both parities",
       [](const CaseSink& sink) {
         Random rng{11};
         nearHalfwayBothParities(rng,
                                 {.everyUpTo = 48, .firstPower = 6, .lastPower = 20, .random = 8},
                                 {.randomS = 1, .widest = 64}, sink);
       },
       true, true},
      {"ties of the 64-bit sum that decide the double",
       [](const CaseSink& sink) {
         Random rng{13};
         tiesThatDecide(rng, std::uint64_t{1} << 18, 1 << 18, 19, sink);
       },
       true, true},
      {"64-bit sums halfway between two doubles",
       [](const CaseSink& sink) {
         Random rng{17};
         halfwaySums(rng, std::uint64_t{1} << 16, 1 << 15, 8, sink);
       },
       true, true},
      {"every n below 2^15, random s in each binade",
       [](const CaseSink& sink) {
         Random rng{19};
         everySmallN(rng, std::uint64_t{1} << 15, sink);
       },
       true, true},
      {"s zero, subnormal, tiny or huge",
       [](const CaseSink& sink) {
         Random rng{23};
         extremes(rng, {.justAbove2ToMinus64 = true, .tinyAndHuge = 16, .subnormal = 0},
                  {.everyUpTo = 64, .firstPower = 7, .random = 256}, sink);
       }},
  };
  return kinds;
}

// ---- the reciprocal ------------------------------------------------------------------

struct NGroup {
  const char* name;
  std::function<void(const std::function<void(std::uint64_t)>&)> each;
  bool needsNearHalfway = false;  // some 1/n must come within 2^-24 ulps of halfway
};

const std::vector<NGroup>& reciprocalGroups() {
  static const std::vector<NGroup> groups = {
      {"every n up to 2^20",
       [](const auto& f) {
         for (std::uint64_t n = 1; n <= (1u << 20); ++n) f(n);
       }},
      {"n within 4096 of 2^k", [](const auto& f) { nearPowersOfTwo(1, 4096, f); }},
      {"n = 2^a +- 2^b +- 1, 3 * 2^k +- 1, (2^a - 1)(2^b + 1)",  // 1/n close to halfway
       [](const auto& f) {
         for (int a = 2; a <= 63; ++a)
           for (int b = 0; b < a; ++b)
             for (std::uint64_t sign : {std::uint64_t{1}, kMaxN})
               for (std::uint64_t c : {std::uint64_t{0}, std::uint64_t{1}, kMaxN}) {
                 const std::uint64_t n =
                     (std::uint64_t{1} << a) + sign * (std::uint64_t{1} << b) + c;
                 if (n != 0) f(n);
               }
         for (int k = 0; k <= 62; ++k)
           for (std::uint64_t c : {std::uint64_t{0}, std::uint64_t{1}, kMaxN})
             if ((std::uint64_t{3} << k) + c != 0) f((std::uint64_t{3} << k) + c);
         for (int a = 1; a <= 63; ++a)
           for (int b = 0; a + b <= 64 && b < 64; ++b) {
             const std::uint64_t n = ((std::uint64_t{1} << a) - 1) * ((std::uint64_t{1} << b) + 1);
             if (n != 0) f(n);
           }
       },
       true},
      {"n of random bit length",
       [](const auto& f) {
         Random rng{3};
         for (std::uint64_t i = 0, end = scaled(2'000'000); i < end; ++i) f(rng.ofRandomLength());
       }},
      {"n within 2^20 below 2^64",
       [](const auto& f) {
         for (std::uint64_t j = 0; j < (1u << 20); ++j) f(kMaxN - j);
       }},
  };
  return groups;
}

// A handful worked out by hand: 1/3 = 0.0101...b rounds up, 1/7 = 0.001001...b rounds
// down, 1/(2^64 - 1) = 2^-64 (1 + 2^-64 + ...) lies just above halfway and rounds up.
struct KnownReciprocal {
  std::uint64_t n;
  std::uint64_t significand;
  int exponent;
};
const KnownReciprocal kKnownReciprocals[] = {
    {1, kTop, -63},
    {2, kTop, -64},
    {3, 0xAAAAAAAAAAAAAAABull, -65},
    {5, 0xCCCCCCCCCCCCCCCDull, -66},
    {7, 0x9249249249249249ull, -66},
    {10, 0xCCCCCCCCCCCCCCCDull, -67},
    {kTop, kTop, -126},
    {kTop + 1, 0xFFFFFFFFFFFFFFFEull, -127},
    {kMaxN, kTop + 1, -127},
};

TEST(Reciprocal, KnownValues) {
  for (const KnownReciprocal& k : kKnownReciprocals) {
    const Extended r = series::reciprocal(k.n);
    EXPECT_EQ(show(r), show(Extended{k.significand, k.exponent, false, Extended::Kind::Finite}))
        << "n = " << k.n;
  }
}

// The step the run leaves out at its end: from n = 2^64 - 1 the extended n grows
// once more, to 2^64, and stays there, and every step to it adds 1/2^64 = 2^-64,
// which changes no s >= 1: at most half a 64-bit ulp of s (exactly half in
// [1, 2), a tie that goes back to s, whose low bits are zero).
TEST(Step, ToTwoToTheSixtyFourLeavesS) {
  const Extended twoToMinus64{kTop, -127, false, Extended::Kind::Finite};
  EXPECT_EQ(twoToMinus64.toDouble(), 0x1p-64);
  for (const double s :
       {1.0, 1 + 0x1p-52, 1.5, 2 - 0x1p-52, 2.0, 33.75, 0x1.10f810c3ab4cp+5, 1e300}) {
    EXPECT_EQ(series::addReciprocal(s, twoToMinus64), s) << s;
  }
}

// From the definition on every machine, and against the x87's 1.0L / n on x86-64.
TEST(Reciprocal, IsTheNearest64BitValueNotTheTruncatedOne) {
#if REIHE_STEP_HAVE_X87
  ASSERT_TRUE(x87RoundsToNearestExtended());
#endif
  for (const NGroup& group : reciprocalGroups()) {
    SCOPED_TRACE(group.name);
    std::uint64_t count = 0, failures = 0, roundedUp = 0, nearHalfway = 0;
    group.each([&](std::uint64_t n) {
      ++count;
      const Extended r = series::reciprocal(n);
      const ::testing::AssertionResult nearest = isNearestReciprocal(n, r);
      if (!nearest && failures++ < 8) ADD_FAILURE() << nearest.message();
#if REIHE_STEP_HAVE_X87
      const Extended x87 = fromX87(1.0L / static_cast<long double>(n));
      if (r != x87 && failures++ < 8)
        ADD_FAILURE() << "reciprocal(" << n << ") = " << show(r) << ", x87 " << show(x87);
#endif
      // Where the truncated value is wrong, and how close to halfway 1/n came.
      const Value64 v = nearestReciprocal(n);
      const U128 product = static_cast<U128>(v.m) * n, one = U128{1} << -v.e;
      const U128 distance = product > one ? product - one : one - product;
      roundedUp += product > one;
      nearHalfway += distance * 2 > n - (n >> 24);
    });
    EXPECT_EQ(failures, 0u) << "of " << count;
    EXPECT_GT(roundedUp, count / 4) << "too few n where truncating 1/n would be wrong";
    if (group.needsNearHalfway) {
      EXPECT_GT(nearHalfway, 0u) << "no n with 1/n within 2^-24 ulps of halfway";
    }
  }
}

// ---- the step ------------------------------------------------------------------------

// Each case of the step: addTerm against addReciprocal with the reciprocal of n, and
// on x86-64 against the x87; on every machine the first `hashed` results go into a
// hash that must equal the one recorded from the x87.
constexpr double kNeverPassed = std::numeric_limits<double>::infinity();

struct StepCheck {
  StepCheck(std::string name, std::uint64_t recorded, std::uint64_t hashed = ~std::uint64_t{0})
      : name(std::move(name)), recorded(recorded), hashed(hashed) {}

  std::string name;
  std::uint64_t recorded, hashed;
  std::uint64_t cases = 0, mismatches = 0, halfway = 0;
  ResultHash hash, x87Hash;

  // The result, the x87's where there is one.
  double operator()(double s, std::uint64_t n) {
    const double got = series::addTerm(s, n);
    const double viaReciprocal = series::addReciprocal(s, series::reciprocal(n));
    // The same step as the run takes it term by term (the kernels' path from n = 8192).
    const double termByTerm = series::addTermsUpTo({n - 1, s}, n, kNeverPassed).s;
    double want = got;
#if REIHE_STEP_HAVE_X87
    const long double sum = x87Sum(s, n);
    want = static_cast<double>(sum);
    halfway += (significandOf(sum) & 0x7FF) == 0x400;
    if (cases < hashed) x87Hash.add(want);
#endif
    if (cases < hashed) hash.add(got);
    ++cases;
    if (bitsOf(got) != bitsOf(want) || bitsOf(viaReciprocal) != bitsOf(got) ||
        bitsOf(termByTerm) != bitsOf(got)) {
      if (mismatches < 8)
        ADD_FAILURE() << name << ": s = " << show(s) << ", n = " << n << ": addTerm " << show(got)
                      << ", addReciprocal " << show(viaReciprocal) << ", addTermsUpTo "
                      << show(termByTerm) << (REIHE_STEP_HAVE_X87 ? ", x87 " + show(want) : "");
      ++mismatches;
    }
    return want;
  }

  void finish() const {
    EXPECT_EQ(mismatches, 0u) << name << ", of " << cases;
    EXPECT_EQ(hash.h, recorded) << name << ": not the results recorded; hash " << hex(hash.h);
#if REIHE_STEP_HAVE_X87
    EXPECT_EQ(x87Hash.h, recorded)
        << name << ": the recorded hash is not the x87's, " << hex(x87Hash.h);
    std::printf("  %-52s %9llu cases, %llu mismatches, %llu halfway at the double\n", name.c_str(),
                static_cast<unsigned long long>(cases), static_cast<unsigned long long>(mismatches),
                static_cast<unsigned long long>(halfway));
#endif
  }
};

// s on the trajectory from n = 1, and the hash of its first 10^7 values, from the x87.
constexpr std::uint64_t kRecordedSteps = 10'000'000;
constexpr std::uint64_t kRecordedTrajectoryHash = 0x280969a4d0ddb0d7ull;
struct TrajectoryPoint {
  std::uint64_t n;
  double s;
};
const TrajectoryPoint kTrajectoryPoints[] = {
    {1, 1.0},
    {2, 1.5},
    {10, 0x1.76e86e86e86e8p+1},
    {1000, 0x1.df11f45f4e618p+2},
    {100'000, 0x1.82e27a22f3f5ep+3},
    {kRecordedSteps, 0x1.0b1ffecf8e444p+4},
};

// On x86-64 about 10^8 steps against the x87; elsewhere the recorded 10^7.
TEST(Step, TrajectoryFromOne) {
  std::uint64_t steps = kRecordedSteps;
#if REIHE_STEP_HAVE_X87
  ASSERT_TRUE(x87RoundsToNearestExtended());
  steps = std::max(scaled(100'000'000), kRecordedSteps);
  double hw = 0;
#endif
  double s = 0;
  ResultHash hash;
  std::uint64_t mismatches = 0;
  const TrajectoryPoint* point = kTrajectoryPoints;
  for (std::uint64_t n = 1; n <= steps; ++n) {
    s = series::addTerm(s, n);
#if REIHE_STEP_HAVE_X87
    hw = x87Step(hw, n);
    if (bitsOf(s) != bitsOf(hw)) {
      if (mismatches++ < 8)
        ADD_FAILURE() << "n = " << n << ": addTerm " << show(s) << ", x87 " << show(hw);
      s = hw;  // go on from the x87's s
    }
#endif
    if (n > kRecordedSteps) continue;
    hash.add(s);
    if (point != std::end(kTrajectoryPoints) && point->n == n) {
      EXPECT_EQ(bitsOf(s), bitsOf(point->s)) << "n = " << n << ": " << show(s);
      ++point;
    }
  }
  EXPECT_EQ(mismatches, 0u) << "of " << steps;
  EXPECT_EQ(hash.h, kRecordedTrajectoryHash) << "first " << kRecordedSteps << ": " << hex(hash.h);
#if REIHE_STEP_HAVE_X87
  std::printf("  trajectory: %llu steps, %llu mismatches, s = %s\n",
              static_cast<unsigned long long>(steps), static_cast<unsigned long long>(mismatches),
              show(hw).c_str());
#endif
}

// Stretches of the step from a chosen (s, n): the last s and the hash of every s.
struct RecordedRun {
  const char* name;
  std::uint64_t firstN;
  double s;
  std::uint64_t steps;
  double last;
  std::uint64_t hash;
};

const RecordedRun kRecordedRuns[] = {
    {"across n = 2^32, s about 22.75: 1/n about 2^16 ulps", (std::uint64_t{1} << 32) - 500'000,
     22.75, 1'000'000, 0x1.6c00f4240016p+4, 0x845c27d156e2986full},
    {"across n = 2^53 / 3, s in [1, 2): 1/n about 1.5 ulps, halfway sums",
     (std::uint64_t{1} << 53) / 3 - 500'000, 1.0, 1'000'000, 0x1.00000001e848p+0,
     0x3f091b402cdc53a9ull},
    {"across n = 2^52, s odd in [2, 4): a tie rounds up once, then s stays",
     (std::uint64_t{1} << 52) - 500'000, 0x1.4000000000001p+1, 1'000'000, 0x1.4000000000002p+1,
     0x05fadf48e8ca2936ull},
    {"across n = 2^63, s in [2^-11, 2^-10): 1/n about one ulp", kTop - 500'000, 0x1.8p-11,
     1'000'000, 0x1.80000000f424p-11, 0xb4d7c8bbe05de3ffull},
    {"up to n = 2^64 - 1, s odd at 2^-11: the sums are ties", kMaxN - 999'999,
     0x1.0000000000001p-11, 1'000'000, 0x1.0000000000002p-11, 0x3a25b4356d5df67bull},
    {"up to n = 2^64 - 1, s about 34.12: 1/n far below half an ulp", kMaxN - 999'999,
     34.1211257254267, 1'000'000, 0x1.10f810c3ab4bbp+5, 0x69a132fc973930c7ull},
};

TEST(Step, RecordedStretches) {
#if REIHE_STEP_HAVE_X87
  ASSERT_TRUE(x87RoundsToNearestExtended());
#endif
  for (const RecordedRun& run : kRecordedRuns) {
    StepCheck check{run.name, run.hash};
    double s = run.s;
    for (std::uint64_t i = 0; i < run.steps; ++i) s = check(s, run.firstN + i);
    check.finish();
    EXPECT_EQ(bitsOf(s), bitsOf(run.last)) << run.name << ": " << show(s);
  }
}

// Hashes of the results from the x87: the first 100 000 pairs of each kind (seed
// 2000 + i), and every hard case.
constexpr std::uint64_t kRecordedPairs = 100'000;
const std::uint64_t kRecordedPairHashes[] = {
    0xfe23bb991f76a882ull,  // s over 2^-11..2^11, n of random bit length
    0xf82bb636b8832b4bull,  // s in [1, 35), n of random bit length
    0x9160ffab430c70acull,  // s in [1, 35), n uniform
    0x0698f2fb8d3b479aull,  // s over 2^-11..2^11, 1/n within 2^+-12 ulps of s
    0xc306459c90fc0370ull,  // s in [1, 35), 1/n near (k + 1/2) ulps of s
    0x7f0f351779102d07ull,  // s over 2^-11..2^11, 1/n near (k + 1/2) ulps of s
    0x89a30903f8bbf479ull,  // s over 2^-11..2^11, 1/n within 3 binades of s
};
const std::uint64_t kRecordedHardHashes[] = {
    0x4fdf557763084bd5ull,  // n within 64 of 2^k, s at binade edges
    0x99b121742508684full,  // n = 2^64 - 1 and below
    0xf6c1e4ebf2f1230cull,  // sums across a binade edge
    0x3f8b181dce6f4593ull,  // 1/n near (k + 1/2) ulps of s, both parities
    0x4e037316e82ebcb9ull,  // ties of the 64-bit sum that decide the double
    0x0b139091261965c6ull,  // 64-bit sums halfway between two doubles
    0x6e3d8bd95bd0d2c5ull,  // every n below 2^15, random s in each binade
    0x0624558e6f8fcae8ull,  // s zero, subnormal, tiny or huge
};

// On x86-64 10^6 pairs of each kind against the x87; elsewhere the recorded ones.
TEST(Step, RandomPairs) {
  ASSERT_EQ(std::size(kRecordedPairHashes), pairKinds().size());
  std::uint64_t count = kRecordedPairs;
#if REIHE_STEP_HAVE_X87
  ASSERT_TRUE(x87RoundsToNearestExtended());
  count = std::max(scaled(1'000'000), kRecordedPairs);
#endif
  for (std::size_t i = 0; i < pairKinds().size(); ++i) {
    const PairKind& kind = pairKinds()[i];
    StepCheck check{kind.name, kRecordedPairHashes[i], kRecordedPairs};
    drawPairs(kind, 2000 + i, count, [&](double s, std::uint64_t n) { check(s, n); });
    check.finish();
#if REIHE_STEP_HAVE_X87
    if (kind.needsHalfway) {
      EXPECT_GT(check.halfway, 0u) << kind.name << ": no sum halfway between two doubles";
    }
#endif
  }
}

TEST(Step, HardCases) {
  ASSERT_EQ(std::size(kRecordedHardHashes), hardKinds().size());
#if REIHE_STEP_HAVE_X87
  ASSERT_TRUE(x87RoundsToNearestExtended());
#endif
  for (std::size_t i = 0; i < hardKinds().size(); ++i) {
    const HardKind& kind = hardKinds()[i];
    StepCheck check{kind.name, kRecordedHardHashes[i]};
#if REIHE_STEP_HAVE_X87
    std::uint64_t modelMismatches = 0, sumDecides = 0, onceDiffers = 0;
    kind.generate([&](double s, std::uint64_t n) {
      const double want = check(s, n);
      // The exact model that picks cases must agree with the x87 where it applies.
      if (s < DBL_MIN) return;
      const SumRounding m = roundSum(s, nearestReciprocal(n));
      if (!m.fits) return;
      sumDecides += m.sumRoundingDecides();
      onceDiffers += bitsOf(m.once) != bitsOf(m.nearestEven);
      if (bitsOf(m.nearestEven) != bitsOf(want) && modelMismatches++ < 4)
        ADD_FAILURE() << "the test's model: s = " << show(s) << ", n = " << n << ": "
                      << show(m.nearestEven) << ", x87 " << show(want);
    });
#else
    kind.generate([&](double s, std::uint64_t n) { check(s, n); });
#endif
    check.finish();
#if REIHE_STEP_HAVE_X87
    std::printf("  %52s %llu decided by the 64-bit sum, %llu where one rounding differs\n", "",
                static_cast<unsigned long long>(sumDecides),
                static_cast<unsigned long long>(onceDiffers));
    EXPECT_EQ(modelMismatches, 0u);
    if (kind.needsHalfway) {
      EXPECT_GT(check.halfway, 0u) << kind.name << ": no halfway sum";
    }
    if (kind.needsSumRoundingDecides) {
      EXPECT_GT(sumDecides, 0u) << kind.name << ": no case the 64-bit rounding decides";
      EXPECT_GT(onceDiffers, 0u) << kind.name << ": no case where one rounding would differ";
    }
#endif
  }
}

}  // namespace
