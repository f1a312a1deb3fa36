#include "series/engine/step.h"

#include <bit>
#include <limits>

#include "series/numbers/bits.h"
#include "series/numbers/checked.h"
#include "series/numbers/wide_int.h"

namespace series {

Extended reciprocal(std::uint64_t n) {
  REIHE_CHECK(n >= 1);
  // n = d * 2^-lz with d normalized; a power of two has an exact reciprocal.
  const int lz = std::countl_zero(n);
  const std::uint64_t d = n << lz;
  const std::int32_t bits = 64 - lz;  // 2^(bits-1) <= n < 2^bits
  if (d == std::uint64_t{1} << 63) return {d, -62 - bits, false, Extended::Kind::Finite};
  // 1/n = (2^127 / d) * 2^(-63 - bits), and 2^63 < 2^127 / d < 2^64.
  std::uint64_t remainder;
  const std::uint64_t q = wide::divide(std::uint64_t{1} << 63, 0, d, remainder);
  // Nearest: up when the remainder is more than half of d. It is never exactly
  // half: 2^128 = (2q + 1) * d would make d a power of two.
  const bool up = remainder > d - remainder;
  REIHE_CHECK(q + up != 0);  // q <= 2^64 - 2 for d above 2^63: no carry out
  return {q + up, -63 - bits, false, Extended::Kind::Finite};
}

double addReciprocal(double s, const Extended& r) {
  REIHE_CHECK(s >= 0 && s <= std::numeric_limits<double>::max());  // finite, not negative
  REIHE_CHECK(r.isFinite() && !r.negative && (r.significand >> 63) == 1);
  // The usual case, 1/n below s (and s normal, below 2^1000), on a short path that
  // keeps both roundings in integers; all others take the general one.
  const std::uint64_t bits = bitsOf(s);
  const int biased = static_cast<int>(bits >> 52);  // s >= 0: no sign bit
  const std::int32_t se = biased - 1086;            // s = ms 2^se, ms normalized
  const std::int32_t shift = se - r.exponent;
  if (biased == 0 || biased > 2000 || shift < 1 || shift > 63) {
    return add(Extended::fromDouble(s), r).toDouble();
  }
  const std::uint64_t ms = ((bits & kFractionMask) | kHiddenBit) << 11;
  // ms 2^64 + r, exactly, in units of 2^(se - 64): hi, lo and a carry out of hi.
  const std::uint64_t lo = r.significand << (64 - shift);
  std::uint64_t hi = ms + (r.significand >> shift);
  std::int32_t e = se;
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  // First rounding, to 64 bits.
  std::uint64_t m;
  if (hi < ms) {  // carried: the sum is 2^128 + (hi, lo); one bit more goes
    m = kTop | (hi >> 1);
    ++e;
    if ((hi & 1) && (lo != 0 || (m & 1))) m += 1;  // m < 2^64 - 1 here: no carry
  } else {
    m = hi;
    if (lo > kTop || (lo == kTop && (m & 1))) {
      if (++m == 0) m = kTop, ++e;
    }
  }
  // Second rounding, to the double's 53 bits.
  std::uint64_t q = m >> 11;
  const std::uint64_t rest = m & 0x7FF;
  if (rest > 0x400 || (rest == 0x400 && (q & 1))) ++q;
  if (q >> 53) q >>= 1, ++e;
  return fromBits((static_cast<std::uint64_t>(e + 1086) << kFractionBits) | (q & kFractionMask));
}

double addTerm(double s, std::uint64_t n) { return addReciprocal(s, reciprocal(n)); }

RunPoint exactStepsUpTo(RunPoint at, std::uint64_t limit, double a) {
  while (at.n < limit) {
    at.n += 1;
    at.s = addTerm(at.s, at.n);
    if (at.s > a) break;
  }
  return at;
}

}  // namespace series
