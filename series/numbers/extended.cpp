#include "series/numbers/extended.h"

#include <bit>

#include "series/numbers/bits.h"
#include "series/numbers/checked.h"

namespace series {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;

// An unsigned 128-bit integer in two halves.
struct U128 {
  std::uint64_t hi, lo;
};

// The 64-bit significand of a 128-bit integer whose bit 127 is set, rounded to
// nearest with ties to even on the lower half; `exponent` is that of the high half
// and grows by one when the rounding carries out.
Extended roundToExtended(U128 r, std::int32_t exponent, bool negative) {
  REIHE_CHECK(r.hi >> 63 != 0);
  std::uint64_t m = r.hi;
  if (r.lo > kTop || (r.lo == kTop && (m & 1))) {
    if (++m == 0) {
      m = kTop;
      ++exponent;
    }
  }
  return {m, exponent, negative, Extended::Kind::Finite};
}

bool magnitudeBelow(const Extended& x, const Extended& y) {
  return x.exponent != y.exponent ? x.exponent < y.exponent : x.significand < y.significand;
}

}  // namespace

Extended Extended::fromDouble(double x) {
  const std::uint64_t b = bitsOf(x);
  const bool negative = b >> 63;
  const int biased = static_cast<int>((b >> kFractionBits) & 0x7FF);
  const std::uint64_t fraction = b & kFractionMask;
  if (biased == 0x7FF) return fraction ? nan() : infinity(negative);
  if (biased == 0) {
    if (fraction == 0) return {0, 0, negative, Kind::Finite};
    const int lz = std::countl_zero(fraction);
    return {fraction << lz, -1074 - lz, negative, Kind::Finite};
  }
  return {(fraction | kHiddenBit) << 11, biased - 1075 - 11, negative, Kind::Finite};
}

Extended Extended::fromUnsigned(std::uint64_t n) {
  if (n == 0) return {};
  const int lz = std::countl_zero(n);
  return {n << lz, -lz, false, Kind::Finite};
}

Extended Extended::fromInteger(std::int64_t n) {
  const std::uint64_t magnitude =
      n < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  Extended x = fromUnsigned(magnitude);
  x.negative = n < 0;
  return x;
}

Extended Extended::infinity(bool negative) { return {0, 0, negative, Kind::Infinite}; }
Extended Extended::nan() { return {0, 0, false, Kind::NaN}; }

double Extended::toDouble() const {
  REIHE_CHECK(isWellFormed());
  const std::uint64_t sign = negative ? kTop : 0;
  if (kind == Kind::NaN) return fromBits(0x7FF8000000000000ull);
  if (kind == Kind::Infinite) return fromBits(sign | 0x7FF0000000000000ull);
  if (significand == 0) return fromBits(sign);
  const std::int64_t top = std::int64_t{exponent} + 63;  // 2^top <= |x| < 2^(top+1)
  if (top > 1023) return fromBits(sign | 0x7FF0000000000000ull);
  // Below 2^-1022 the double keeps fewer bits.
  const std::int64_t dropped = top >= -1022 ? 11 : 11 + (-1022 - top);
  if (dropped > 64) return fromBits(sign);  // below half the smallest subnormal
  std::uint64_t q, rest, half;
  if (dropped == 64) {
    q = 0, rest = significand, half = kTop;
  } else {
    q = significand >> dropped;
    rest = significand & ((std::uint64_t{1} << dropped) - 1);
    half = std::uint64_t{1} << (dropped - 1);
  }
  if (rest > half || (rest == half && (q & 1))) ++q;
  if (top < -1022) return fromBits(sign | q);  // a carry into 2^52 makes it normal
  // q holds 53 bits (or 2^53 after a carry, which moves to the next binade).
  const std::uint64_t biased = static_cast<std::uint64_t>(top + 1023) + (q >> 53);
  if (biased >= 0x7FF) return fromBits(sign | 0x7FF0000000000000ull);
  const std::uint64_t fraction = (q >> (q >> 53)) & kFractionMask;
  return fromBits(sign | (biased << kFractionBits) | fraction);
}

std::strong_ordering compareValues(const Extended& x, const Extended& y) {
  REIHE_CHECK(x.isFinite() && y.isFinite() && x.isWellFormed() && y.isWellFormed());
  const bool xZero = x.significand == 0, yZero = y.significand == 0;
  if (xZero && yZero) return std::strong_ordering::equal;
  const bool xNeg = x.negative && !xZero, yNeg = y.negative && !yZero;
  if (xNeg != yNeg) return xNeg ? std::strong_ordering::less : std::strong_ordering::greater;
  // Same sign: order the magnitudes, zero lowest.
  std::strong_ordering magnitude = std::strong_ordering::equal;
  if (xZero || yZero) {
    magnitude = xZero ? std::strong_ordering::less : std::strong_ordering::greater;
  } else if (magnitudeBelow(x, y)) {
    magnitude = std::strong_ordering::less;
  } else if (magnitudeBelow(y, x)) {
    magnitude = std::strong_ordering::greater;
  }
  if (!xNeg) return magnitude;
  return magnitude == std::strong_ordering::less      ? std::strong_ordering::greater
         : magnitude == std::strong_ordering::greater ? std::strong_ordering::less
                                                      : magnitude;
}

Extended negate(Extended x) {
  x.negative = !x.negative;
  return x;
}

Extended add(const Extended& x, const Extended& y) {
  REIHE_CHECK(x.isFinite() && y.isFinite() && x.isWellFormed() && y.isWellFormed());
  if (y.significand == 0) {
    if (x.significand == 0) return {0, 0, x.negative && y.negative, Extended::Kind::Finite};
    return x;
  }
  if (x.significand == 0) return y;
  const bool xBigger = !magnitudeBelow(x, y);
  const Extended& big = xBigger ? x : y;
  const Extended& small = xBigger ? y : x;
  // Both as 128-bit integers in units of 2^(big.exponent - 64): big exactly, small
  // cut to what fits, with `sticky` set when non-zero bits were cut off.
  const std::uint32_t shift = static_cast<std::uint32_t>(big.exponent - small.exponent);
  const U128 a{big.significand, 0};
  U128 b;
  bool sticky = false;
  if (shift == 0) {
    b = {small.significand, 0};
  } else if (shift < 64) {
    b = {small.significand >> shift, small.significand << (64 - shift)};
  } else if (shift == 64) {
    b = {0, small.significand};
  } else if (shift < 128) {
    b = {0, small.significand >> (shift - 64)};
    sticky = (small.significand << (128 - shift)) != 0;
  } else {
    b = {0, 0};
    sticky = true;
  }
  // The cut-off part lies strictly between 0 and 1 unit. The result is rounded at
  // bit 63 or above (b is below 2^126 whenever bits were cut, so a difference keeps
  // bit 126), so it is enough to know the integer part of the exact result and
  // that it is not exact: an odd lowest bit stands for "a little more".
  REIHE_CHECK(!sticky || b.hi >> 62 == 0);
  if (big.negative == small.negative) {
    U128 sum{a.hi + b.hi, a.lo + b.lo};
    sum.hi += sum.lo < b.lo;
    sum.lo |= sticky;
    if (sum.hi < a.hi) {  // carried out of 128 bits
      const U128 halved{kTop | (sum.hi >> 1), (sum.hi << 63) | (sum.lo >> 1) | (sum.lo & 1)};
      return roundToExtended(halved, big.exponent + 1, big.negative);
    }
    return roundToExtended(sum, big.exponent, big.negative);
  }
  if (sticky) {  // the exact difference lies between a - (b + 1) and that plus 1
    b.lo += 1;
    b.hi += b.lo == 0;
  }
  U128 diff{a.hi - b.hi - (a.lo < b.lo), a.lo - b.lo};
  if (diff.hi == 0 && diff.lo == 0) return {};  // an exact zero is +0
  diff.lo |= sticky;
  const int lz = diff.hi ? std::countl_zero(diff.hi) : 64 + std::countl_zero(diff.lo);
  if (lz >= 64) {
    diff = {diff.lo << (lz - 64), 0};
  } else if (lz > 0) {
    diff = {(diff.hi << lz) | (diff.lo >> (64 - lz)), diff.lo << lz};
  }
  return roundToExtended(diff, big.exponent - lz, big.negative);
}

Extended subtract(const Extended& x, const Extended& y) { return add(x, negate(y)); }

}  // namespace series
