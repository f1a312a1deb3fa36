#pragma once
// The decimal digit string both display formats start from: |x| correctly rounded
// (ties to even) to 18 significant digits, then cut with the half-up rule.

#include <array>

#include "series/numbers/checked.h"
#include "series/numbers/extended.h"

namespace series {

struct DecimalDigits {
  static constexpr int kMaxDigits = 18;

  std::array<char, kMaxDigits + 1> digits{};  // '0'..'9', no trailing zeros
  int count = 0;                              // 0: the value is zero
  int exponent = 0;                           // digits before the decimal point; <= 0 below 1
  bool negative = false;

  bool isZero() const { return count == 0; }
  // The i-th digit, or '0' past the significant ones.
  char at(int i) const {
    REIHE_CHECK(i >= 0);
    return i < count ? digits[i] : '0';
  }
};

// The 18 significant digits of a finite x of the 80-bit range (|x| below 2^16384,
// and 0 or at least 2^-16445) or of the binade beyond either end, exact: no
// rounding happens before the one to 18 digits.
DecimalDigits decimalDigits18(const Extended& x);

// Keeps the first `keep` digits (keep may be zero or negative: the cut then lies
// before the first digit), rounding half up on the first dropped one.
DecimalDigits cutDigits(DecimalDigits d, int keep);

}  // namespace series
