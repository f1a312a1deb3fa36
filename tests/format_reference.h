#pragma once
// A reference for pattern and general15 of their own: MPFR gives the exact,
// correctly rounded 18 digits of the 80-bit value; the cut and the layout are
// written again here from the rules, on strings. Used by the comparison test
// and the format fuzzer.
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace format_reference {

struct Digits {
  std::string d;  // significant digits, no trailing zeros; empty for zero
  int e = 0;      // digits before the decimal point
  bool neg = false;
};

inline Digits mpfrDigits18(long double x) {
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

inline std::string refGeneral15(long double x, const std::string& sep) {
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

inline std::string refPattern(const std::string& p, long double x, const std::string& sep) {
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

}  // namespace format_reference
