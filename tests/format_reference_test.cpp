// pattern and general15 against the MPFR-based reference on a large sample of
// extended values. Any difference is a fault in one of the two.
#include "format_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "series/format.h"

namespace {

using format_reference::refGeneral15;
using format_reference::refPattern;

long double fromParts(std::uint64_t mantissa, int exp2) {
  return std::ldexp(static_cast<long double>(mantissa), exp2);
}

std::vector<long double> samples() {
  std::vector<long double> xs = {0.0L,
                                 -0.0L,
                                 0.5L,
                                 -0.5L,
                                 0.49999999999999999L,
                                 1,
                                 -1,
                                 std::numeric_limits<long double>::infinity(),
                                 -std::numeric_limits<long double>::infinity(),
                                 std::numeric_limits<long double>::quiet_NaN(),
                                 std::numeric_limits<long double>::max(),
                                 std::numeric_limits<long double>::min(),
                                 std::numeric_limits<long double>::denorm_min(),
                                 18446744073709551616.0L};
  std::mt19937_64 rng(20261216);
  // Random bit patterns over the whole exponent range, and a denser band of the
  // magnitudes the program shows (1e-6 .. 1e25).
  for (int i = 0; i < 60000; ++i) {
    const std::uint64_t m = rng() | (std::uint64_t{1} << 63);
    const int wide = static_cast<int>(rng() % 32000) - 16000 - 63;
    const int narrow = static_cast<int>(rng() % 110) - 20 - 63;
    xs.push_back((rng() & 1 ? -1 : 1) * fromParts(m, i % 3 == 0 ? wide : narrow));
  }
  // Integers and halves around every power of ten up to 10^19.
  long double p = 1;
  for (int k = 0; k <= 19; ++k, p *= 10) {
    for (long double d : {-1.0L, -0.5L, 0.0L, 0.5L, 1.0L}) {
      for (long double base : {p, 5 * p, 9.5L * p}) {
        const long double x = base + d;
        xs.insert(xs.end(), {x, -x, std::nextafter(x, 0.0L), std::nextafter(x, 1e30L)});
      }
    }
  }
  // Values whose 18-digit strings end in ...5 or lie next to a half after 18 digits:
  // random 18-digit integers plus a half, scaled, and their extended neighbours.
  for (int i = 0; i < 30000; ++i) {
    const std::uint64_t d = 100000000000000000ull + rng() % 900000000000000000ull;
    const int scale = static_cast<int>(rng() % 40) - 25;
    const long double x = (static_cast<long double>(d) + 0.5L) * std::pow(10.0L, scale);
    xs.insert(xs.end(), {x, std::nextafter(x, 0.0L), std::nextafter(x, 1e4000L)});
  }
  return xs;
}

TEST(FormatReference, PatternAndGeneral15AgreeWithMpfr) {
  const std::vector<long double> xs = samples();
  const std::string patterns[] = {std::string(series::kPatternSeconds),
                                  std::string(series::kPatternN),
                                  std::string(series::kPatternEstimate)};
  int differences = 0;
  for (const std::string sep : {".", ","}) {
    for (long double x : xs) {
      const std::string g = series::general15(x, sep), rg = refGeneral15(x, sep);
      if (g != rg && ++differences <= 10) {
        ADD_FAILURE() << "general15(" << static_cast<double>(x) << "): " << g << " vs " << rg;
      }
      for (const std::string& p : patterns) {
        const std::string f = series::pattern(p, x, sep), rf = refPattern(p, x, sep);
        if (f != rf && ++differences <= 10) {
          ADD_FAILURE() << "pattern(" << p << ", " << static_cast<double>(x) << "): '" << f
                        << "' vs '" << rf << "'";
        }
      }
    }
  }
  EXPECT_EQ(differences, 0) << "of " << xs.size() << " values";
}

}  // namespace
