// The long check of the integer step against the x87 (x86-64 only; run by hand, not
// in CI): 10^9 steps of the trajectory from n = 1, 10^8 random (s, n) pairs drawn
// several ways, about 2 * 10^8 hard cases, and 1/n for about 2 * 10^8 n against its
// definition and the x87's 1.0L / n. Prints the counts and the first mismatches of
// each group; exits with 1 if there was any.
//
//   g++ -std=c++20 -O2 -I. tests/step_soak.cpp build/series/libseries.a -o step_soak
//   ./step_soak [scale]      (scale multiplies every count, default 1)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "series/engine/step.h"
#include "support/step_cases.h"

#if !REIHE_STEP_HAVE_X87
#error "the soak needs the x87's 80-bit long double as its oracle"
#endif

namespace {

using namespace step_cases;

double gScale = 1;
std::uint64_t scaled(double count) { return std::max<std::uint64_t>(1, count * gScale); }

// ---- tallies ----------------------------------------------------------------------------

std::uint64_t gMismatches = 0;

struct Tally {
  std::string name;
  std::uint64_t cases = 0, mismatches = 0, halfway = 0;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

  // One step against the x87; the case families call it as their sink.
  void operator()(double s, std::uint64_t n) {
    ++cases;
    const long double sum = x87Sum(s, n);
    const double want = static_cast<double>(sum);
    halfway += (significandOf(sum) & 0x7FF) == 0x400;
    const double got = series::addTerm(s, n);
    const double via = series::addReciprocal(s, series::reciprocal(n));
    if (bitsOf(got) != bitsOf(want) || bitsOf(via) != bitsOf(want)) {
      if (mismatches < 10)
        std::printf("MISMATCH %s: s = %a (%.17g), n = %llu: addTerm %a, addReciprocal %a, x87 %a\n",
                    name.c_str(), s, s, static_cast<unsigned long long>(n), got, via, want);
      ++mismatches;
    }
  }
  void print(const char* extra = "") {
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%-56s %11llu cases %6llu mismatches %11llu halfway %6.1f s%s\n", name.c_str(),
                static_cast<unsigned long long>(cases), static_cast<unsigned long long>(mismatches),
                static_cast<unsigned long long>(halfway), seconds, extra);
    std::fflush(stdout);
    gMismatches += mismatches;
  }
};

// ---- 1/n ----------------------------------------------------------------------------------

void reciprocals() {
  Tally t{"1/n: definition and x87 1.0L/n"};
  std::uint64_t roundedUp = 0;
  auto check = [&](std::uint64_t n) {
    ++t.cases;
    const Extended r = series::reciprocal(n);
    const Extended x87 = fromX87(1.0L / static_cast<long double>(n));
    const bool nearest = !whyNotNearestReciprocal(n, r);
    if (!nearest || r != x87) {
      if (t.mismatches < 10)
        std::printf("MISMATCH 1/n: n = %llu: reciprocal %016llx * 2^%d (%s), x87 %016llx * 2^%d\n",
                    static_cast<unsigned long long>(n),
                    static_cast<unsigned long long>(r.significand), r.exponent,
                    nearest ? "nearest" : "not the nearest",
                    static_cast<unsigned long long>(x87.significand), x87.exponent);
      ++t.mismatches;
    }
    roundedUp += static_cast<U128>(r.significand) * n > (U128{1} << -r.exponent);
  };
  for (std::uint64_t n = 1, end = scaled(1 << 26); n <= end; ++n) check(n);
  nearPowersOfTwo(1, 65536, check);
  for (std::uint64_t j = 0, end = scaled(1 << 24); j < end; ++j) check(kMaxN - j);
  for (int a = 1; a <= 63; ++a)
    for (int b = 0; b <= 63; ++b)
      for (std::uint64_t c : {std::uint64_t{0}, std::uint64_t{1}, kMaxN}) {
        const std::uint64_t n1 = (std::uint64_t{1} << a) + (std::uint64_t{1} << b) + c;
        const std::uint64_t n2 = (std::uint64_t{1} << a) - (std::uint64_t{1} << b) + c;
        const std::uint64_t n3 = ((std::uint64_t{1} << a) - 1) * ((std::uint64_t{1} << b) + 1) + c;
        for (std::uint64_t n : {n1, n2, n3})
          if (n != 0) check(n);
      }
  Random rng{31};
  for (std::uint64_t i = 0, end = scaled(1e8); i < end; ++i) check(rng.ofRandomLength());
  char extra[64];
  std::snprintf(extra, sizeof extra, "  (%llu rounded up)",
                static_cast<unsigned long long>(roundedUp));
  t.halfway = 0;
  t.print(extra);
}

// ---- the trajectory from n = 1 -------------------------------------------------------------

void trajectory() {
  Tally t{"trajectory from n = 1"};
  double hw = 0, sw = 0;
  for (std::uint64_t n = 1, end = scaled(1e9); n <= end; ++n) {
    ++t.cases;
    const long double sum = x87Sum(hw, n);
    t.halfway += (significandOf(sum) & 0x7FF) == 0x400;
    hw = static_cast<double>(sum);
    sw = series::addTerm(sw, n);
    if (bitsOf(sw) != bitsOf(hw)) {
      if (t.mismatches < 10)
        std::printf("MISMATCH trajectory: n = %llu: addTerm %a, x87 %a\n",
                    static_cast<unsigned long long>(n), sw, hw);
      ++t.mismatches;
      sw = hw;
    }
  }
  char extra[64];
  std::snprintf(extra, sizeof extra, "  (s = %.17g)", hw);
  t.print(extra);
}

// ---- random pairs: the test's kinds, 10^8 in all ---------------------------------------------

void pairs() {
  std::vector<PairKind> kinds = pairKinds();
  // The soak's own order of draws for the last kind: s before the spread of n.
  kinds.back().draw = [](Random& g) {
    const int e = g.between(-11, 10);
    const double s = g.inBinade(e);
    return std::pair{s, g.ofBitLength(std::clamp(-e + g.between(-3, 3), 1, 64))};
  };
  const std::uint64_t each = scaled(1e8 / kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    Tally t{std::string("pairs: ") + kinds[i].name};
    drawPairs(kinds[i], 7001 + i, each, t);
    t.print();
  }
}

// ---- hard cases: the test's families at larger sizes, from one generator ---------------------

void hard() {
  const std::vector<double> edges = edgeValues(41);
  Random rng{43};
  {
    Tally t{"hard: n within 1024 of 2^k, s at binade edges"};
    nearPowersOfTwo(0, 1024, [&](std::uint64_t n) {
      for (double s : edges) t(s, n);
    });
    t.print();
  }
  {
    Tally t{"hard: n = 2^64 - 1 and below"};
    belowMaxN(edges, 65536, rng, 1u << 20, t);
    t.print();
  }
  {
    Tally t{"hard: sums across a binade edge"};
    acrossBinadeEdges(64, 3, 2048, t);
    t.print();
  }
  {
    Tally t{"hard: 1/n near (k + 1/2) ulps, both parities"};
    nearHalfwayBothParities(rng, {.everyUpTo = 64, .firstPower = 7, .lastPower = 24, .random = 16},
                            {.randomS = 2, .widest = 2048}, t);
    t.print();
  }
  {
    Tally t{"hard: ties of the 64-bit sum that decide the double"};
    const std::uint64_t tried = tiesThatDecide(rng, scaled(1 << 22), scaled(1 << 22), 23, t);
    char extra[64];
    std::snprintf(extra, sizeof extra, "  (of %llu tried)", static_cast<unsigned long long>(tried));
    t.print(extra);
  }
  {
    Tally t{"hard: 64-bit sums halfway between two doubles"};
    halfwaySums(rng, scaled(1 << 20), scaled(1 << 19), 16, t);
    t.print();
  }
  {
    Tally t{"hard: every n below 2^20, random s in each binade"};
    everySmallN(rng, scaled(1 << 20), t);
    t.print();
  }
  {
    Tally t{"hard: s zero, subnormal, tiny or huge"};
    extremes(rng, {.justAbove2ToMinus64 = false, .tinyAndHuge = 64, .subnormal = 64},
             {.everyUpTo = 4096, .firstPower = 12, .random = 4096}, t);
    t.print();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) gScale = std::strtod(argv[1], nullptr);
  if (!(gScale > 0)) gScale = 1;
  std::printf("x87 control word %04x, scale %g\n", x87ControlWord(), gScale);
  if (!x87RoundsToNearest()) {
    std::printf("the x87 does not round to nearest at 64 bits\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  reciprocals();
  trajectory();
  pairs();
  hard();
  std::printf("total mismatches %llu, %.1f s\n", static_cast<unsigned long long>(gMismatches),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return gMismatches ? 1 : 0;
}
