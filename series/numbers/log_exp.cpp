#include "series/numbers/log_exp.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <type_traits>
#include <vector>

#include "series/numbers/checked.h"
#include "series/numbers/fixed_point.h"
#include "series/numbers/log_exp_detail.h"

// ln and e^x are evaluated in fixed point by shift-and-add (products of factors
// 1 + 2^-i, whose logarithms are tabulated), with a bound on the error of every
// step counted in units of the last place. When both ends of the interval the
// bound allows round to the same 64-bit value, that value is the correctly rounded
// result; otherwise the evaluation is repeated with twice the limbs (Ziv's
// strategy), at compiled precisions and beyond them at run-time ones, until the
// rounding is decided. Everything is integer arithmetic, so the results are the
// same on every machine.

namespace series {
namespace {

using fixed::Fixed;
using fixed::kRunTimeLimbs;

// Steps of the shift-and-add loops for F fraction bits. Afterwards the remaining
// argument is about 2^-steps, so its cube, which the final two Taylor terms leave
// out, is below the last place: 3 steps = F + 12 or more.
constexpr int steps(int fractionBits) { return fractionBits / 3 + 4; }

// The precisions tried one after the other: 2, 4, 8 and 16 limbs (112 to 1008
// fraction bits), compiled for each; then, should those not decide, 32, 64, ...
// limbs at run time. The run-time ones stay below 2^24 limbs (2^30 fraction bits),
// which the budgets below rely on.
constexpr int kFirstRunTimeLimbs = 32;
constexpr int kRunTimeLimbsBelow = 1 << 24;

template <int L>
struct Constants {
  Fixed<L> ln2;
  // [i] = ln(1 + 2^-i), 1 <= i <= steps: in place where the size is compiled.
  std::conditional_t<L == kRunTimeLimbs, std::vector<Fixed<L>>,
                     std::array<Fixed<L>, L == kRunTimeLimbs ? 0 : steps(64 * L - 16) + 1>>
      lnOnePlus{};
};

// --- The constants --------------------------------------------------------------
//
// Each is summed with one limb more, F' = F + 64 fraction bits, and cut to L limbs:
// - ln 2 = sum 2^-k / k over k <= F': F' terms, each truncated by less than a unit
//   of F' bits, and the tail beyond them, below 2^-F' / F': the sum lies below
//   ln 2 by less than F' + 1 of those units;
// - ln(1 + 2^-i) = sum (-1)^(k+1) 2^(-ik) / k over i k <= F': at most F' terms,
//   truncated (added terms downwards, subtracted ones upwards), and the tail, below
//   its first term, below one unit: within F' + 1 units either way;
// - cut to F bits (truncated by less than a unit of F bits), each is within
//   1 + (F' + 1) 2^-64 units of F bits: within 1 + 2^-32 units, as F' + 1 < 2^32.
// The budgets count each constant as 1 unit and gather the 2^-32 parts below.
static_assert((std::int64_t{64} * kRunTimeLimbsBelow + 48 + 1) < (std::int64_t{1} << 32));

// ln 2 = sum 2^-k / k. Each term is truncated by less than a unit.
template <int M>
Fixed<M> ln2Series(int limbs) {
  Fixed<M> sum = Fixed<M>::zero(limbs);
  const int f = sum.fractionBits();
  for (int k = 1; k <= f; ++k) sum = sum + fixed::divideSmall(Fixed<M>::bit(f - k, limbs), k);
  return sum;
}

// ln(1 + 2^-i) = sum (-1)^(k+1) 2^(-ik) / k.
template <int M>
Fixed<M> lnOnePlusSeries(int i, int limbs) {
  Fixed<M> sum = Fixed<M>::zero(limbs);
  const int f = sum.fractionBits();
  for (int k = 1; i * k <= f; ++k) {
    const Fixed<M> term = fixed::divideSmall(Fixed<M>::bit(f - i * k, limbs), k);
    sum = k % 2 ? sum + term : sum - term;
  }
  return sum;
}

// The constants of `limbs` limbs, computed with one limb more and then cut.
template <int L>
Constants<L> computeConstants(int limbs) {
  constexpr int W = L == kRunTimeLimbs ? kRunTimeLimbs : L + 1;
  Constants<L> t;
  t.ln2 = fixed::narrow<L>(ln2Series<W>(limbs + 1));
  const int n = steps(t.ln2.fractionBits());
  if constexpr (L == kRunTimeLimbs) t.lnOnePlus.assign(n + 1, Fixed<L>::zero(limbs));
  for (int i = 1; i <= n; ++i) t.lnOnePlus[i] = fixed::narrow<L>(lnOnePlusSeries<W>(i, limbs + 1));
  return t;
}

// Those of the compiled precisions, computed once.
template <int L>
const Constants<L>& constants() {
  static const Constants<L> c = computeConstants<L>(L);
  return c;
}

// v > 0 rounded to 64 bits, times 2^scale.
template <int L>
Extended roundFixed(const Fixed<L>& v, std::int32_t scale, bool negative) {
  REIHE_CHECK(!v.isNegative() && !v.isZero());
  const int q = v.highestBit() - 63;  // the significand's lowest bit
  std::uint64_t m = v.bitsFrom(q);
  const bool half = (v.bitsFrom(q - 1) & 1) != 0;
  std::int32_t exponent = q - v.fractionBits() + scale;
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
  REIHE_CHECK(!v.isNegative());
  Fixed<L> b = v.zeroOfSameSize();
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
  REIHE_CHECK(!d.isNegative() && d < fixed::shiftRight(Fixed<L>::one(d.size()), 1));
  // d < 2^(h + 1 - F), so d^3 < 2^(3 (h + 1) - 2F) units.
  const int power = 3 * (d.highestBit() + 1) - 2 * d.fractionBits();
  if (power <= 0) return 1;
  if (power >= 60) return std::nullopt;
  return std::uint64_t{1} << power;
}

template <int L>
Fixed<L> timesInteger(const Fixed<L>& a, std::int64_t k) {
  const Fixed<L> p = fixed::multiplySmall(a, static_cast<std::uint64_t>(std::llabs(k)));
  return k < 0 ? -p : p;
}

// --- The error budgets ------------------------------------------------------------
//
// A bound in units of the last place: perK |k| + perStep S + fixed + perCube C, with
// k the power of two taken out, S = steps(F) and C the cube bound.
struct Budget {
  std::uint64_t perK, perStep, fixed, perCube;

  std::uint64_t units(std::int64_t k, int steps, std::uint64_t cube) const {
    return perK * static_cast<std::uint64_t>(std::llabs(k)) +
           perStep * static_cast<std::uint64_t>(steps) + fixed + perCube * cube;
  }
};

constexpr bool covers(const Budget& bound, const Budget& needed) {
  return bound.perK >= needed.perK && bound.perStep >= needed.perStep &&
         bound.fixed >= needed.fixed && bound.perCube >= needed.perCube;
}

// ln x (lnAttempt), in units of the result (it is a sum of fixed-point values):
//   k ln 2                         |k| (1 + 2^-32)
//   the table entries summed       S (1 + 2^-32)
//   the truncations of v           2 S: each below 1 unit of a v >= 1/2, which in
//                                  ln is below 2 u / (1 - 2 u) = 2 + 2^(2-F) units
//   d^2 / 2                        1: the product truncated (1/2 after halving),
//                                  the halving (1/2)
//   the series left out            d^3/3 + d^4/4 + ... <= d^3 / (3 (1 - d)) < C
//   the parts below a unit         (|k| + S) 2^-32 + S 2^(2-F) < 1, with
//                                  |k| <= 16445 and S < 2^30
//   the total                      |k| + 3 S + 2 + C
constexpr Budget kLnNeeded{1, 3, 2, 1};
constexpr Budget kLnBound{1, 3, 8, 1};
static_assert(covers(kLnBound, kLnNeeded) && kLnBound.fixed - kLnNeeded.fixed == 6,
              "a margin of 6 units");

// e^x (expAttempt), in units of z, the significand of the result (z < 2):
//   x in fixed point               1 unit of r (truncated)
//   k ln 2                         |k| (1 + 2^-32) units of r
//   the table entries reaching r   S (1 + 2^-32) units of r
//     (an error a of r is a relative error e^a - 1 = a (1 + a/2 + ...) of z: each
//     unit of r is 2 units of z and a part below a unit)
//                                  together 2 + 2 |k| + 2 S
//   the products in y              2 S: each truncates a y >= 1 by less than a
//                                  unit, a relative error below 1 unit of z < 2
//   the last line                  3: r r truncated and halved (1 unit of the
//                                  factor, times y < 2), the product y (...) (1)
//   the series left out            y (r^3/6 + r^4/24 + ...) < 2 r^3 / 5 < C
//   the parts below a unit         (1 + |k| + S) 2^-31 and the products of the
//                                  relative errors (below 2^-80 units) < 1,
//                                  with |k| <= 16384 and S < 2^30
//   the total                      2 |k| + 4 S + 6 + C
constexpr Budget kExpNeeded{2, 4, 6, 1};
constexpr Budget kExpBound{4, 8, 48, 2};
static_assert(covers(kExpBound, kExpNeeded) && kExpBound.fixed - kExpNeeded.fixed == 42,
              "a margin of 2 |k| + 4 S + 42 units or more");

// ln x for x = m 2^e: (e + 64) ln 2 + ln(m / 2^64), and m / 2^64 in [1/2, 1) is
// brought up to 1 by factors 1 + 2^-i: ln(m / 2^64) = -sum ln(1 + 2^-i) + ln(1 - d).
template <int L>
std::optional<Extended> lnAttempt(const Extended& x, const Constants<L>& c) {
  const int limbs = c.ln2.size();
  const std::int64_t k = std::int64_t{x.exponent} + 64;
  const Fixed<L> one = Fixed<L>::one(limbs);
  Extended mantissa = x;
  mantissa.exponent = -64;
  Fixed<L> v = fixed::fromMagnitude<L>(mantissa, limbs);  // exact
  Fixed<L> sum = Fixed<L>::zero(limbs);
  const int n = steps(one.fractionBits());
  for (int i = 1; i <= n; ++i) {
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
  const std::uint64_t bound = kLnBound.units(k, n, *cube);
  const bool negative = result.isNegative();
  return roundIfDecided(negative ? -result : result, bound, 0, negative);
}

// e^x = 2^k e^r with r = x - k ln 2 in [0, ln 2), and e^r = prod (1 + 2^-i) e^r'
// for the factors whose logarithms fit into r; e^r' = 1 + r' + r'^2/2 + (at most r'^3).
template <int L>
std::optional<Extended> expAttempt(const Extended& x, const Constants<L>& c) {
  const int limbs = c.ln2.size();
  Fixed<L> t = fixed::fromMagnitude<L>(x, limbs);  // within 1 unit of |x|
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
  Fixed<L> y = Fixed<L>::one(limbs);
  const int n = steps(y.fractionBits());
  for (int i = 1; i <= n; ++i) {
    if (!(r < c.lnOnePlus[i])) {
      r = r - c.lnOnePlus[i];
      y = y + fixed::shiftRight(y, i);  // y (1 + 2^-i), short by < 1 unit (y >= 1)
    }
  }
  const auto cube = cubeBound(r);
  if (!cube) return std::nullopt;
  const Fixed<L> z = y + y * (r + fixed::shiftRight(r * r, 1));
  const std::uint64_t bound = kExpBound.units(k, n, *cube);
  return roundIfDecided(z, bound, static_cast<std::int32_t>(k), false);
}

// The run-time precisions from `limbs` on, doubled until the bound decides the
// rounding. That always ends: ln x (x != 1) and e^x (x != 0) of a rational x are
// transcendental, never the rational boundary between two roundings, and the
// bound shrinks with every doubling (it grows with F, the unit as 2^-F).
template <class Attempt>
Extended atRunTimePrecision(const Attempt& attempt, const Extended& x, int limbs) {
  for (;; limbs *= 2) {
    REIHE_CHECK(limbs >= 2 && limbs < kRunTimeLimbsBelow);
    if (auto r = attempt(x, computeConstants<kRunTimeLimbs>(limbs))) return *r;
  }
}

// The compiled precisions, then the run-time ones. No extended input is known to
// need more than about 150 bits to decide its rounding: one that needs more than
// 1008 is a fault the checked builds stop at.
template <class Attempt>
Extended withEnoughPrecision(const Attempt& attempt, const Extended& x) {
  if (auto r = attempt(x, constants<2>())) return *r;
  if (auto r = attempt(x, constants<4>())) return *r;
  if (auto r = attempt(x, constants<8>())) return *r;
  if (auto r = attempt(x, constants<16>())) return *r;
  REIHE_CHECK(!"1008 fraction bits decide the rounding");
  return atRunTimePrecision(attempt, x, kFirstRunTimeLimbs);
}

// The evaluation from the compiled precisions (runTimeLimbs 0) or from run-time
// ones of runTimeLimbs limbs.
template <class Attempt>
Extended evaluate(const Attempt& attempt, const Extended& x, int runTimeLimbs) {
  return runTimeLimbs == 0 ? withEnoughPrecision(attempt, x)
                           : atRunTimePrecision(attempt, x, runTimeLimbs);
}

const auto kLn = [](const Extended& v, const auto& c) { return lnAttempt(v, c); };
const auto kExp = [](const Extended& v, const auto& c) { return expAttempt(v, c); };

// The largest extended t with e^t <= the largest extended value: ln of that value
// rounded down (it lies 7.0e-16 below it, the next value 1.9e-16 above).
constexpr Extended kLnLargestDown{0xb17217f7d1cf79abull, -50, false, Extended::Kind::Finite};
// Below this e^x is under 2^-16382 (ln of it is -11355.1).
constexpr double kFlushBelow = -11356;
constexpr std::int32_t kSmallestNormalTop = -16382;

Extended lnFrom(const Extended& x, int runTimeLimbs) {
  REIHE_CHECK(x.isWellFormed() && withinABinadeOfTheRange(x) && !x.negative && x.significand != 0);
  if (x.significand == std::uint64_t{1} << 63 && x.exponent == -63) return {};  // ln 1 = 0
  return evaluate(kLn, x, runTimeLimbs);
}

Extended exponentialFrom(const Extended& x, int runTimeLimbs) {
  REIHE_CHECK(x.isFinite() && x.isWellFormed());
  if (x.significand == 0) return Extended::fromUnsigned(1);
  if (exponentialOverflows(x)) return Extended::infinity();
  if (x.toDouble() < kFlushBelow) return {};
  const Extended e = evaluate(kExp, x, runTimeLimbs);
  if (e.exponent + 63 < kSmallestNormalTop) return {};
  return e;
}

}  // namespace

Extended largestExtended() { return {~std::uint64_t{0}, 16320, false, Extended::Kind::Finite}; }

Extended ln(const Extended& x) { return lnFrom(x, 0); }

bool exponentialOverflows(const Extended& x) { return compareValues(x, kLnLargestDown) > 0; }

Extended exponential(const Extended& x) { return exponentialFrom(x, 0); }

namespace detail {

Extended lnAtRunTimePrecision(const Extended& x, int limbs) {
  REIHE_CHECK(limbs >= 2);
  return lnFrom(x, limbs);
}

Extended exponentialAtRunTimePrecision(const Extended& x, int limbs) {
  REIHE_CHECK(limbs >= 2);
  return exponentialFrom(x, limbs);
}

}  // namespace detail

}  // namespace series
