#pragma once
// A reference for pattern and general15 of their own: MPFR gives the exact,
// correctly rounded 18 digits of the extended value; the cut and the layout are
// written again here from the rules, on strings. Used by the comparison tests and
// the format fuzzer, with the exact conversions between Extended and MPFR.
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "series/numbers/extended.h"

namespace format_reference {

static_assert(sizeof(unsigned long) == 8, "mpfr_set_ui_2exp takes the whole significand");

// Lets MPFR hold every Extended exponent and any sum or product of them without
// overflow, so range limits are checked by the tests, not met by accident.
inline void widenMpfrRange() {
  mpfr_set_emin(mpfr_get_emin_min());
  mpfr_set_emax(mpfr_get_emax_max());
}

// x into v, exactly when v has 64 bits or more.
inline void toMpfr(mpfr_t v, const series::Extended& x) {
  switch (x.kind) {
    case series::Extended::Kind::NaN:
      mpfr_set_nan(v);
      return;
    case series::Extended::Kind::Infinite:
      mpfr_set_inf(v, x.negative ? -1 : 1);
      return;
    case series::Extended::Kind::Finite:
      mpfr_set_ui_2exp(v, x.significand, x.exponent, MPFR_RNDN);
      if (x.negative) mpfr_neg(v, v, MPFR_RNDN);
      return;
  }
}

// v, of at most 64 bits, as an Extended (exactly).
inline series::Extended fromMpfr(const mpfr_t v) {
  if (mpfr_nan_p(v)) return series::Extended::nan();
  const bool negative = mpfr_signbit(v) != 0;
  if (mpfr_inf_p(v)) return series::Extended::infinity(negative);
  series::Extended x;
  x.negative = negative;
  if (mpfr_zero_p(v)) return x;
  mpz_t z;
  mpz_init(z);
  // v = z * 2^e with z of exactly prec(v) bits
  const mpfr_exp_t e = mpfr_get_z_2exp(z, v);
  mpz_abs(z, z);
  const int pad = 64 - static_cast<int>(mpfr_get_prec(v));
  x.significand = static_cast<std::uint64_t>(mpz_get_ui(z)) << pad;
  x.exponent = static_cast<std::int32_t>(e - pad);
  mpz_clear(z);
  return x;
}

// The neighbours of a finite x in magnitude. Next to zero lies the smallest
// subnormal of the 80-bit format, 2^-16445, the last value its formats met.
inline series::Extended nextAwayFromZero(series::Extended x) {
  if (x.significand == 0) return {std::uint64_t{1} << 63, -16508, x.negative};
  if (++x.significand == 0) {
    x.significand = std::uint64_t{1} << 63;
    ++x.exponent;
  }
  return x;
}

inline series::Extended nextTowardZero(series::Extended x) {
  if (x.significand == 0) return x;
  if (x.significand == std::uint64_t{1} << 63) {
    x.significand = ~std::uint64_t{0};
    --x.exponent;
  } else {
    --x.significand;
  }
  return x;
}

struct Digits {
  std::string d;  // significant digits, no trailing zeros; empty for zero
  int e = 0;      // digits before the decimal point
  bool neg = false;
};

// The 18 digits of a finite x, rounded to nearest with ties to even.
inline Digits mpfrDigits18(const series::Extended& x) {
  mpfr_t v;
  mpfr_init2(v, 64);
  toMpfr(v, x);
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
inline Digits cut(Digits x, int keep) {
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

inline std::string refGeneral15(const series::Extended& x, const std::string& sep) {
  if (x.kind == series::Extended::Kind::NaN) return "NAN";
  if (x.kind == series::Extended::Kind::Infinite) return x.negative ? "-INF" : "INF";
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

inline std::string refPattern(const std::string& p, const series::Extended& x,
                              const std::string& sep) {
  if (!x.isFinite()) return refGeneral15(x, sep);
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

}  // namespace format_reference
