#include "series/numbers/decimal_digits.h"

#include "series/numbers/big_uint.h"
#include "series/numbers/checked.h"
#include "series/numbers/wide_int.h"

namespace series {
namespace {

void dropTrailingZeros(DecimalDigits& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  if (d.count == 0) d = DecimalDigits{};
}

}  // namespace

DecimalDigits decimalDigits18(const Extended& x) {
  REIHE_CHECK(x.isWellFormed() && withinABinadeOfTheRange(x));
  if (x.significand == 0) return {};  // zero carries no sign
  DecimalDigits d;
  d.negative = x.negative;
  // x = m 2^e lies in [2^(e+63), 2^(e+64)), so its decimal exponent k (10^k <= x <
  // 10^(k+1)) is floor((e + 63) log10 2) or one more. Start from the lower one
  // (the fraction 1292913986 / 2^32 is within 1.2e-10 of log10 2; the margin of
  // 2^22 / 2^32 covers it).
  const std::int64_t e = x.exponent;
  std::int64_t k = ((e + 63) * 1292913986 - (std::int64_t{1} << 22)) >> 32;
  // w = floor(x 10^c) with c = 18 - k has 19 or 20 digits: the 18 wanted, one to
  // round on, perhaps one more; `inexact` records whether anything was dropped.
  const std::int64_t c = 18 - k;
  // x 10^c = m 5^c 2^(e+c), or m 2^(e+c) / 5^-c when c is negative.
  BigUint w = c >= 0 ? BigUint::powerOfFive(static_cast<int>(c)) : BigUint(1);
  w.multiply(x.significand);
  const std::int64_t shift = e + c;
  bool inexact = shift < 0 && w.shiftRight(static_cast<int>(-shift));
  if (shift > 0) w.shiftLeft(static_cast<int>(shift));
  REIHE_CHECK(c < 0 || w.size() <= 2);
  std::uint64_t hi = w.limb(1), lo = w.limb(0);
  if (c < 0) inexact |= w.divideInto(BigUint::powerOfFive(static_cast<int>(-c)), hi, lo);
  // At most 10^20 (< 2^67): bring it to 19 digits, the last to round on.
  constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000ull;
  constexpr std::uint64_t kTenTo19 = 10'000'000'000'000'000'000ull;
  // 10^18 <= w < 10^20, whose halves are 5 and 7766279631452241920 (the k above
  // is the exponent of x or one less).
  REIHE_CHECK((hi != 0 || lo >= kTenTo18) && (hi < 5 || (hi == 5 && lo < 7766279631452241920ull)));
  std::uint64_t w19;
  if (hi != 0 || lo >= kTenTo19) {
    std::uint64_t r;
    w19 = wide::divide(hi, lo, 10, r);
    inexact |= r != 0;
    ++k;
  } else {
    w19 = lo;
  }
  std::uint64_t q = w19 / 10;
  const std::uint64_t next = w19 % 10;
  if (next > 5 || (next == 5 && (inexact || (q & 1)))) ++q;
  if (q == kTenTo18) {
    q /= 10;
    ++k;
  }
  REIHE_CHECK(q >= kTenTo18 / 10 && q < kTenTo18);  // 18 digits
  for (int i = DecimalDigits::kMaxDigits - 1; i >= 0; --i) {
    d.digits[i] = static_cast<char>('0' + q % 10);
    q /= 10;
  }
  d.count = DecimalDigits::kMaxDigits;
  d.exponent = static_cast<int>(k) + 1;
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
