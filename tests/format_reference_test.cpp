// pattern and general15 against a reference of their own: MPFR gives the exact,
// correctly rounded 18 digits of the 80-bit value; the cut and the layout are
// written again below from the rules, on strings. Any difference is a fault in
// one of the two.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "series/format.h"

namespace {

struct Digits {
  std::string d;  // significant digits, no trailing zeros; empty for zero
  int e = 0;      // digits before the decimal point
  bool neg = false;
};

Digits mpfrDigits18(long double x) {
  mpfr_t v;
  mpfr_init2(v, 64);
  mpfr_set_ld(v, x, MPFR_RNDN);  // exact: 64 bits hold the extended value
  mpfr_exp_t exp = 0;
  char* s = mpfr_get_str(nullptr, &exp, 10, 18, v, MPFR_RNDN);  // ties to even
  Digits out;
  std::string str = s;
  mpfr_free_str(s);
  mpfr_clear(v);
  if (str[0] == '-') {
    out.neg = true;
    str.erase(0, 1);
  }
  while (!str.empty() && str.back() == '0') str.pop_back();
  out.d = str;
  out.e = str.empty() ? 0 : static_cast<int>(exp);
  if (str.empty()) out.neg = false;
  return out;
}

// Keep `keep` leading digits, half up on the first dropped one.
Digits cut(Digits x, int keep) {
  if (x.d.empty() || keep >= static_cast<int>(x.d.size())) return x;
  const char dropped = keep < 0 ? '0' : x.d[keep];
  std::string kept = keep <= 0 ? "" : x.d.substr(0, keep);
  if (dropped >= '5') {
    // add one at the last kept position, carrying left; a carry out of all the
    // kept digits (or out of none) becomes a new leading 1
    int i = static_cast<int>(kept.size()) - 1;
    for (; i >= 0; --i) {
      if (kept[i] == '9') {
        kept[i] = '0';
      } else {
        ++kept[i];
        break;
      }
    }
    if (i < 0) {
      kept.insert(kept.begin(), '1');
      x.e += 1;
    }
  }
  while (!kept.empty() && kept.back() == '0') kept.pop_back();
  x.d = kept;
  if (kept.empty()) return Digits{};
  return x;
}

std::string refGeneral15(long double x, const std::string& sep) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  const Digits c = cut(mpfrDigits18(x), 15);
  if (c.d.empty()) return "0";
  std::string out = c.neg ? "-" : "";
  if (c.e > 15 || c.e < -3) {
    out += c.d.substr(0, 1);
    if (c.d.size() > 1) out += sep + c.d.substr(1);
    return out + "E" + std::to_string(c.e - 1);
  }
  if (c.e <= 0) return out + "0" + sep + std::string(-c.e, '0') + c.d;
  std::string intPart = c.d.substr(0, std::min<std::size_t>(c.e, c.d.size()));
  intPart.append(c.e - intPart.size(), '0');
  out += intPart;
  if (static_cast<int>(c.d.size()) > c.e) out += sep + c.d.substr(c.e);
  return out;
}

std::string refPattern(const std::string& p, long double x, const std::string& sep) {
  if (!std::isfinite(x)) return refGeneral15(x, sep);
  Digits full = mpfrDigits18(x);
  const Digits c = cut(full, full.e);
  const int digitCount = c.d.empty() ? 0 : c.e;
  if (digitCount > 18) return refGeneral15(x, sep);
  std::string digits = c.d;
  digits.append(digitCount - digits.size(), '0');
  int positions = 0;
  for (char ch : p) positions += ch == '#';
  // Lay the digits out from the right: the last '#' takes the last digit; any
  // digits left over when the first '#' is reached go there together.
  std::string out;
  int remaining = digitCount;
  for (int i = static_cast<int>(p.size()) - 1; i >= 0; --i) {
    if (p[i] != '#') {
      out.insert(out.begin(), p[i]);
      continue;
    }
    --positions;
    if (positions == 0) {
      out.insert(0, digits.substr(0, remaining));
      remaining = 0;
    } else if (remaining > 0) {
      out.insert(out.begin(), digits[--remaining]);
    }
  }
  if (c.neg && digitCount > 0) out.insert(out.begin(), '-');
  return out;
}

long double fromParts(std::uint64_t mantissa, int exp2) {
  return std::ldexp(static_cast<long double>(mantissa), exp2);
}

std::vector<long double> samples() {
  std::vector<long double> xs = {0.0L, -0.0L, 0.5L, -0.5L, 0.49999999999999999L, 1, -1,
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
