#include "series/decimal_digits.h"

#include <charconv>
#include <cmath>

namespace series {
namespace {

void dropTrailingZeros(DecimalDigits& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count == 0) d = DecimalDigits{};
}

}  // namespace

DecimalDigits decimalDigits18(long double x) {
  // to_chars is correctly rounded and ignores the locale: "d.ddddddddddddddddde+XX".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific,
                           DecimalDigits::kMaxDigits - 1);
  DecimalDigits d;
  d.negative = std::signbit(x);
  const char* p = buf;
  while (p < res.ptr && *p != 'e') {
    if (*p != '.') d.digits[d.count++] = *p;
    ++p;
  }
  // "e+05": the first digit stands for 10^5, so six digits precede the point.
  const char* expText = p + 1;
  const bool negativeExp = *expText == '-';
  int exp10 = 0;
  std::from_chars(expText + 1, res.ptr, exp10);
  d.exponent = (negativeExp ? -exp10 : exp10) + 1;
  dropTrailingZeros(d);
  return d;
}

DecimalDigits cutDigits(DecimalDigits d, int keep) {
  if (d.isZero() || keep >= d.count) return d;
  if (keep < 0) return DecimalDigits{};  // the first dropped digit is a leading zero
  const bool roundUp = d.digits[keep] >= '5';
  d.count = keep;
  if (roundUp) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {  // all nines, or nothing kept: the carry makes a new leading 1
      d.digits[0] = '1';
      d.count = 1;
      ++d.exponent;
      return d;
    }
    ++d.digits[i];
    d.count = i + 1;
  }
  dropTrailingZeros(d);
  return d;
}

}  // namespace series
