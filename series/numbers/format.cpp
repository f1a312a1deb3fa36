/*
 * Turns extended values into display text. general15 writes 15 significant digits, either fixed or
 * in exponent form, while pattern rounds to a whole number and spreads its digits over the '#'
 * positions of a digit-group pattern, falling back to general15 when they cannot be shown.
 */
#include "series/numbers/format.h"

#include <algorithm>

#include "series/numbers/decimal_digits.h"

namespace series {

std::string general15(const Extended& x, std::string_view sep) {
  if (x.kind == Extended::Kind::NaN) return "NAN";
  if (x.kind == Extended::Kind::Infinite) return x.negative ? "-INF" : "INF";
  const DecimalDigits d = cutDigits(decimalDigits18(x), 15);
  if (d.isZero()) return "0";

  std::string out;
  if (d.negative) out += '-';
  const int e = d.exponent;
  // d.exponent counts the digits before the point: digits 12345 with e = 2 read 12.345, and e = -3
  // is the smallest 0.000ddd, at least 0.0001.
  if (e > 15 || e < -3) {
    out += d.digits[0];
    if (d.count > 1) {
      out += sep;
      out.append(d.digits.data() + 1, d.count - 1);
    }
    out += 'E';
    out += std::to_string(e - 1);
  } else if (e <= 0) {
    out += '0';
    out += sep;
    out.append(-e, '0');
    out.append(d.digits.data(), d.count);
  } else {
    for (int i = 0; i < e; ++i) out += d.at(i);
    if (d.count > e) {
      out += sep;
      out.append(d.digits.data() + e, d.count - e);
    }
  }
  return out;
}

std::string pattern(std::string_view p, const Extended& x, std::string_view sep) {
  if (!x.isFinite()) return general15(x, sep);
  const DecimalDigits digits18 = decimalDigits18(x);
  const DecimalDigits d = cutDigits(digits18, digits18.exponent);
  // The cut keeps only the integer digits, so digitCount is their number, and 0 when the value
  // rounds to zero.
  const int digitCount = d.isZero() ? 0 : d.exponent;
  if (digitCount > DecimalDigits::kMaxDigits) return general15(x, sep);

  const int positions = static_cast<int>(std::count(p.begin(), p.end(), '#'));
  std::string out;
  if (d.negative && digitCount > 0) out += '-';
  int position = 0;  // index of the current '#'
  int next = 0;      // index of the next digit to write
  for (char c : p) {
    if (c != '#') {
      out += c;
    } else if (digitCount <= positions) {
      // Leading '#' positions without a digit write nothing: 1234 in "### ###" gives "1 234".
      if (position >= positions - digitCount) out += d.at(next++);
    } else if (position == 0) {  // more digits than positions: the first takes the excess
      while (next < digitCount - positions + 1) out += d.at(next++);
    } else {
      out += d.at(next++);
    }
    if (c == '#') ++position;
  }
  return out;
}

}  // namespace series
