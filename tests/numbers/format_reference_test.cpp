// pattern and general15 against the MPFR-based reference on a large sample of
// extended values. Any difference is a fault in one of the two.
#include "numbers/format_reference.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "series/numbers/extended.h"
#include "series/numbers/format.h"

namespace {

using format_reference::nextAwayFromZero;
using format_reference::nextTowardZero;
using format_reference::refGeneral15;
using format_reference::refPattern;
using series::Extended;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

Extended fromParts(std::uint64_t significand, int exponent, bool negative = false) {
  return {significand, exponent, negative, Extended::Kind::Finite};
}

// The extended value nearest to an exact MPFR value.
Extended nearest(const mpfr_t exact) {
  mpfr_t v;
  mpfr_init2(v, 64);
  mpfr_set(v, exact, MPFR_RNDN);
  const Extended x = format_reference::fromMpfr(v);
  mpfr_clear(v);
  return x;
}

Extended nearestDecimal(const char* text) {
  mpfr_t v;
  mpfr_init2(v, 64);
  mpfr_set_str(v, text, 10, MPFR_RNDN);
  const Extended x = format_reference::fromMpfr(v);
  mpfr_clear(v);
  return x;
}

std::vector<Extended> samples() {
  format_reference::widenMpfrRange();
  std::vector<Extended> xs = {
      Extended{},
      negate(Extended{}),
      fromParts(kTop, -64),
      fromParts(kTop, -64, true),
      nearestDecimal("0.49999999999999999"),
      fromParts(kTop, -63),
      fromParts(kTop, -63, true),
      Extended::infinity(),
      Extended::infinity(true),
      Extended::nan(),
      fromParts(~std::uint64_t{0}, 16320),  // the largest
      fromParts(kTop, -16382 - 63),         // the smallest normal
      fromParts(kTop, -16445 - 63),         // the smallest 80-bit subnormal
      fromParts(kTop, 1),                   // 2^64
  };
  std::mt19937_64 rng(20261216);
  // Random bit patterns over the whole exponent range, and a denser band of the
  // magnitudes the program shows (1e-6 .. 1e25).
  for (int i = 0; i < 60000; ++i) {
    const std::uint64_t m = rng() | kTop;
    const int wide = static_cast<int>(rng() % 32000) - 16000 - 63;
    const int narrow = static_cast<int>(rng() % 110) - 20 - 63;
    const bool negative = rng() & 1;
    xs.push_back(fromParts(m, i % 3 == 0 ? wide : narrow, negative));
  }
  // The magnitudes of the 80-bit subnormals, now with all 64 bits.
  for (int i = 0; i < 2000; ++i) {
    xs.push_back(fromParts(rng() | kTop, -16508 + static_cast<int>(rng() % 64), rng() & 1));
  }
  // Integers and halves around every power of ten up to 10^19, each rounded once.
  mpfr_t exact;
  mpfr_init2(exact, 256);
  for (int k = 0; k <= 19; ++k) {
    for (double d : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
      for (double base : {1.0, 5.0, 9.5}) {
        mpfr_ui_pow_ui(exact, 10, k, MPFR_RNDN);
        mpfr_mul_d(exact, exact, base, MPFR_RNDN);
        mpfr_add_d(exact, exact, d, MPFR_RNDN);
        const Extended x = nearest(exact);
        xs.insert(xs.end(), {x, negate(x), nextTowardZero(x), nextAwayFromZero(x)});
      }
    }
  }
  // Values whose 18-digit strings end in ...5 or lie next to a half after 18 digits:
  // random 18-digit integers plus a half, scaled, and their extended neighbours.
  for (int i = 0; i < 30000; ++i) {
    const std::uint64_t d = 100000000000000000ull + rng() % 900000000000000000ull;
    const int scale = static_cast<int>(rng() % 40) - 25;
    mpfr_set_ui(exact, d, MPFR_RNDN);
    mpfr_add_d(exact, exact, 0.5, MPFR_RNDN);
    mpfr_t p;
    mpfr_init2(p, 256);
    mpfr_ui_pow_ui(p, 10, scale < 0 ? -scale : scale, MPFR_RNDN);
    if (scale < 0) {
      mpfr_div(exact, exact, p, MPFR_RNDN);
    } else {
      mpfr_mul(exact, exact, p, MPFR_RNDN);
    }
    mpfr_clear(p);
    const Extended x = nearest(exact);
    xs.insert(xs.end(), {x, nextTowardZero(x), nextAwayFromZero(x)});
  }
  mpfr_clear(exact);
  return xs;
}

TEST(FormatReference, PatternAndGeneral15AgreeWithMpfr) {
  const std::vector<Extended> xs = samples();
  const std::string patterns[] = {std::string(series::kPatternSeconds),
                                  std::string(series::kPatternN),
                                  std::string(series::kPatternEstimate)};
  int differences = 0;
  for (const std::string sep : {".", ","}) {
    for (const Extended& x : xs) {
      const std::string g = series::general15(x, sep), rg = refGeneral15(x, sep);
      if (g != rg && ++differences <= 10) {
        ADD_FAILURE() << "general15(" << std::hex << x.significand << std::dec << " * 2^"
                      << x.exponent << (x.negative ? ", negative" : "") << "): " << g << " vs "
                      << rg;
      }
      for (const std::string& p : patterns) {
        const std::string f = series::pattern(p, x, sep), rf = refPattern(p, x, sep);
        if (f != rf && ++differences <= 10) {
          ADD_FAILURE() << "pattern(" << p << ", " << std::hex << x.significand << std::dec
                        << " * 2^" << x.exponent << (x.negative ? ", negative" : "") << "): '" << f
                        << "' vs '" << rf << "'";
        }
      }
    }
  }
  EXPECT_EQ(differences, 0) << "of " << xs.size() << " values";
}

}  // namespace
