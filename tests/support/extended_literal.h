#pragma once
// Extended values written as decimal literals in the tests, the same on every
// machine (a long double literal would be a 128-bit quad on some): the nearest
// extended value, ties to even, by exact integer arithmetic.

#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "series/numbers/big_uint.h"
#include "series/numbers/extended.h"

namespace testing_support {

// "1.5", "-2.911000633029178e21", "1e-4000"; also "inf", "-inf", "nan".
inline series::Extended ext(std::string_view text) {
  using series::BigUint;
  using series::Extended;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text == "inf") return Extended::infinity(negative);
  if (text == "nan") return Extended::nan();
  BigUint digits;
  int exponent10 = 0;
  bool point = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') throw std::invalid_argument(std::string(text));
    digits.multiply(10);
    digits.add(static_cast<std::uint64_t>(text[i] - '0'));
    if (point) --exponent10;
  }
  if (i < text.size()) exponent10 += std::stoi(std::string(text.substr(i + 1)));
  Extended x;
  x.negative = negative;
  if (digits.size() == 0) return x;
  // value = q 2^shift + (inexact ? a little : 0), with q of 66 bits or more.
  std::uint64_t hi, lo;
  bool inexact = false;
  int shift = 0;
  if (exponent10 >= 0) {
    for (int k = 0; k < exponent10; ++k) digits.multiply(10);
    const int excess = digits.bitLength() - 66;
    if (excess > 0) inexact = digits.shiftRight(excess), shift = excess;
    hi = digits.limb(1);
    lo = digits.limb(0);
  } else {
    // digits * 2^k / 10^-exponent10 has about 68 bits.
    int k = 68 + (-exponent10 * 3322 + 999) / 1000 - digits.bitLength();
    if (k < 0) k = 0;  // few decimals on many digits: the quotient is long enough
    digits.shiftLeft(k);
    BigUint ten = BigUint::powerOfFive(-exponent10);
    ten.shiftLeft(-exponent10);
    inexact = digits.divideInto(ten, hi, lo);
    shift = -k;
  }
  // Round the quotient (66 to 70 bits unless it is exact) to 64 bits.
  const int length = hi ? 128 - std::countl_zero(hi) : 64 - std::countl_zero(lo);
  const int drop = length - 64;
  std::uint64_t m;
  if (drop <= 0) {
    m = lo << -drop;
  } else {
    m = (hi << (64 - drop)) | (lo >> drop);
    const std::uint64_t rest = lo & ((std::uint64_t{1} << drop) - 1);
    const std::uint64_t half = std::uint64_t{1} << (drop - 1);
    if (rest > half || (rest == half && (inexact || (m & 1)))) {
      if (++m == 0) m = std::uint64_t{1} << 63, ++shift;
    }
  }
  shift += drop;
  x.significand = m;
  x.exponent = shift;
  return x;
}

}  // namespace testing_support
