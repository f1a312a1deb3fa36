#include "series/numbers/log_exp.h"

#include <cmath>
#include <cstdlib>
#include <optional>

#include "series/numbers/fixed_point.h"

// ln and e^x are evaluated in fixed point by shift-and-add (products of factors
// 1 + 2^-i, whose logarithms are tabulated), with a bound on the error of every
// step counted in units of the last place. When both ends of the interval the
// bound allows round to the same 64-bit value, that value is the correctly rounded
// result; otherwise the evaluation is repeated with twice the limbs (Ziv's
// strategy). Everything is integer arithmetic, so the results are the same on
// every machine.

namespace series {
namespace {

using fixed::Fixed;

// Steps of the shift-and-add loops. Afterwards the remaining argument is about
// 2^-steps, so its cube, which the final two Taylor terms leave out, is below the
// last place.
template <int L>
constexpr int kSteps = Fixed<L>::kFractionBits / 3 + 4;

template <int L>
struct Constants {
  Fixed<L> ln2;
  std::array<Fixed<L>, kSteps<L> + 1> lnOnePlus{};  // [i] = ln(1 + 2^-i), i >= 1
};

// ln 2 = sum 2^-k / k. Each term is truncated by less than a unit.
template <int M>
Fixed<M> ln2Series() {
  Fixed<M> sum;
  for (int k = 1; k <= Fixed<M>::kFractionBits; ++k) {
    sum = sum + fixed::divideSmall(Fixed<M>::bit(Fixed<M>::kFractionBits - k), k);
  }
  return sum;
}

// ln(1 + 2^-i) = sum (-1)^(k+1) 2^(-ik) / k.
template <int M>
Fixed<M> lnOnePlusSeries(int i) {
  Fixed<M> sum;
  for (int k = 1; i * k <= Fixed<M>::kFractionBits; ++k) {
    const Fixed<M> term = fixed::divideSmall(Fixed<M>::bit(Fixed<M>::kFractionBits - i * k), k);
    sum = k % 2 ? sum + term : sum - term;
  }
  return sum;
}

// The constants of L limbs, computed with one limb more and then cut: each is
// below its true value by less than one unit.
template <int L>
const Constants<L>& constants() {
  static const Constants<L> c = [] {
    Constants<L> t;
    t.ln2 = fixed::narrow<L>(ln2Series<L + 1>());
    for (int i = 1; i <= kSteps<L>; ++i)
      t.lnOnePlus[i] = fixed::narrow<L>(lnOnePlusSeries<L + 1>(i));
    return t;
  }();
  return c;
}

// v >= 0 rounded to 64 bits, times 2^scale.
template <int L>
Extended roundFixed(const Fixed<L>& v, std::int32_t scale, bool negative) {
  const int q = v.highestBit() - 63;  // the significand's lowest bit
  std::uint64_t m = v.bitsFrom(q);
  const bool half = (v.bitsFrom(q - 1) & 1) != 0;
  std::int32_t exponent = q - Fixed<L>::kFractionBits + scale;
  if (half && (v.anyBelow(q - 1) || (m & 1))) {
    if (++m == 0) {
      m = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  return {m, exponent, negative, Extended::Kind::Finite};
}

// The rounding of every value within `bound` units of v (> 0), if they share one.
template <int L>
std::optional<Extended> roundIfDecided(const Fixed<L>& v, std::uint64_t bound, std::int32_t scale,
                                       bool negative) {
  Fixed<L> b;
  b.limb[0] = bound;
  const Fixed<L> low = v - b, high = v + b;
  if (low.isNegative() || low.isZero()) return std::nullopt;
  const Extended a = roundFixed(low, scale, negative), z = roundFixed(high, scale, negative);
  if (a.significand != z.significand || a.exponent != z.exponent) return std::nullopt;
  return a;
}

// An upper bound, in units, of d^3 for 0 <= d < 1/2; nullopt when too large to count.
template <int L>
std::optional<std::uint64_t> cubeBound(const Fixed<L>& d) {
  // d < 2^(h + 1 - F), so d^3 < 2^(3 (h + 1) - 2F) units.
  const int power = 3 * (d.highestBit() + 1) - 2 * Fixed<L>::kFractionBits;
  if (power <= 0) return 1;
  if (power >= 60) return std::nullopt;
  return std::uint64_t{1} << power;
}

template <int L>
Fixed<L> timesInteger(const Fixed<L>& a, std::int64_t k) {
  const Fixed<L> p = fixed::multiplySmall(a, static_cast<std::uint64_t>(std::llabs(k)));
  return k < 0 ? -p : p;
}

// ln x for x = m 2^e: (e + 64) ln 2 + ln(m / 2^64), and m / 2^64 in [1/2, 1) is
// brought up to 1 by factors 1 + 2^-i: ln(m / 2^64) = -sum ln(1 + 2^-i) + ln(1 - d).
template <int L>
std::optional<Extended> lnAttempt(const Extended& x) {
  const Constants<L>& c = constants<L>();
  const std::int64_t k = std::int64_t{x.exponent} + 64;
  const Fixed<L> one = Fixed<L>::one();
  Extended mantissa = x;
  mantissa.exponent = -64;
  Fixed<L> v = fixed::fromMagnitude<L>(mantissa);  // exact
  Fixed<L> sum;
  for (int i = 1; i <= kSteps<L>; ++i) {
    const Fixed<L> t = v + fixed::shiftRight(v, i);  // v (1 + 2^-i), short by < 1 unit
    if (!(one < t)) {
      v = t;
      sum = sum + c.lnOnePlus[i];
    }
  }
  const Fixed<L> d = one - v;
  const auto cube = cubeBound(d);
  if (!cube) return std::nullopt;
  // ln(1 - d) = -d - d^2/2 - (at most d^3).
  const Fixed<L> result = timesInteger(c.ln2, k) - sum - d - fixed::shiftRight(d * d, 1);
  // Units: |k| from ln 2; per step 1 from its table entry and 2 from the relative
  // truncation of v (v >= 1/2); 2 for d^2 / 2; the cube; a margin.
  const std::uint64_t bound = static_cast<std::uint64_t>(std::llabs(k)) + 3 * kSteps<L> + 8 + *cube;
  const bool negative = result.isNegative();
  return roundIfDecided(negative ? -result : result, bound, 0, negative);
}

// e^x = 2^k e^r with r = x - k ln 2 in [0, ln 2), and e^r = prod (1 + 2^-i) e^r'
// for the factors whose logarithms fit into r; e^r' = 1 + r' + r'^2/2 + (at most r'^3).
template <int L>
std::optional<Extended> expAttempt(const Extended& x) {
  const Constants<L>& c = constants<L>();
  Fixed<L> t = fixed::fromMagnitude<L>(x);  // within 1 unit of |x|
  if (x.negative) t = -t;
  std::int64_t k = static_cast<std::int64_t>(std::floor(x.toDouble() * 1.4426950408889634));
  Fixed<L> r = t - timesInteger(c.ln2, k);
  while (r.isNegative()) {
    r = r + c.ln2;
    --k;
  }
  while (!(r < c.ln2)) {
    r = r - c.ln2;
    ++k;
  }
  Fixed<L> y = Fixed<L>::one();
  for (int i = 1; i <= kSteps<L>; ++i) {
    if (!(r < c.lnOnePlus[i])) {
      r = r - c.lnOnePlus[i];
      y = y + fixed::shiftRight(y, i);  // y (1 + 2^-i), short by < 1 unit (y >= 1)
    }
  }
  const auto cube = cubeBound(r);
  if (!cube) return std::nullopt;
  const Fixed<L> z = y + y * (r + fixed::shiftRight(r * r, 1));
  // Relative error, in units: 1 + |k| + steps from x, ln 2 and the table reaching
  // r; steps from the products in y; 3 from the last line; the cube. z < 2
  // doubles it; a factor 2 and a margin cover the rest.
  const std::uint64_t bound =
      4 * (static_cast<std::uint64_t>(std::llabs(k)) + 2 * kSteps<L> + 12) + 2 * *cube;
  return roundIfDecided(z, bound, static_cast<std::int32_t>(k), false);
}

// Tries 2, 4, 8 and 16 limbs (112 to 1008 fraction bits). No extended input is
// known to need more than about 150 bits to decide its rounding.
template <class Attempt>
Extended withEnoughPrecision(const Attempt& attempt, const Extended& x) {
  if (auto r = attempt.template operator()<2>(x)) return *r;
  if (auto r = attempt.template operator()<4>(x)) return *r;
  if (auto r = attempt.template operator()<8>(x)) return *r;
  if (auto r = attempt.template operator()<16>(x)) return *r;
  return Extended::nan();
}

// The largest extended t with e^t <= the largest extended value: ln of that value
// rounded down (it lies 7.0e-16 below it, the next value 1.9e-16 above).
constexpr Extended kLnLargestDown{0xb17217f7d1cf79abull, -50, false, Extended::Kind::Finite};
// Below this e^x is under 2^-16382 (ln of it is -11355.1).
constexpr double kFlushBelow = -11356;
constexpr std::int32_t kSmallestNormalTop = -16382;

}  // namespace

Extended largestExtended() { return {~std::uint64_t{0}, 16320, false, Extended::Kind::Finite}; }

Extended ln(const Extended& x) {
  if (x.significand == std::uint64_t{1} << 63 && x.exponent == -63) return {};  // ln 1 = 0
  return withEnoughPrecision([]<int L>(const Extended& v) { return lnAttempt<L>(v); }, x);
}

bool exponentialOverflows(const Extended& x) { return compareValues(x, kLnLargestDown) > 0; }

Extended exponential(const Extended& x) {
  if (x.significand == 0) return Extended::fromUnsigned(1);
  if (exponentialOverflows(x)) return Extended::infinity();
  if (x.toDouble() < kFlushBelow) return {};
  const Extended e =
      withEnoughPrecision([]<int L>(const Extended& v) { return expAttempt<L>(v); }, x);
  if (e.exponent + 63 < kSmallestNormalTop) return {};
  return e;
}

}  // namespace series
