#include "series/engine/step_classes.h"

#include <algorithm>
#include <cmath>

#include "series/engine/bisection.h"
#include "series/engine/step.h"

// Why the closed form is exact.
//
// Let s lie in [2^e, 2^(e+1)) with 1 <= e <= 63, ulp = 2^(e-52), and write
// G = ulp / 2048 = 2^(e-63) for the spacing of 64-bit values in that binade. The
// step computes r = 1/n rounded to 64 bits, t = s + r rounded to 64 bits, and t
// rounded to a double. Measure everything in G: x = (1/n) / G = 2^(63-e) / n,
// and let X = 2x = N / n with N = 2^(64-e), a whole number.
//
// Step 1: t is s plus r rounded to a whole number g of G, ties to even g. While
// s + r stays below 2^(e+1) the sum lies in the binade of s, whose 64-bit values
// are the multiples of G; s is one of them (an even one: a multiple of 2048), so
// rounding s + r is rounding r on that grid, and s's parity plays no part. (r
// itself is finer than G: 1/n <= 1 < 2^e.) Reaching 2^(e+1) is still on the grid.
//
// Step 2: the double is s plus g / 2048 ulps rounded to a whole number of ulps.
// That adds m ulps when g lies in [2048 m - 1023, 2048 m + 1023]; when g is
// 2048 k + 1024 the sum lies halfway between s + k and s + k + 1 ulps and the
// tie goes to the even one: from an even s that adds k + (k & 1), from an odd s
// k + 1 - (k & 1). Nothing else depends on the parity of s.
//
// Step 3: the class changes only where x64 = r / G crosses a half-integer that
// separates the ranges of Step 2: x64 = 2048 m +- 1023.5, that is 2 x64 = D for
// the odd numbers D = 4096 m +- 2047. A tie of the grid rounding at such a point
// goes to the even g = 2048 k + 1024 (the halfway class); ties elsewhere stay
// inside one class. So with exact x in place of x64: the class of m ulps is
// 4096 m - 2047 < X < 4096 m + 2047, the halfway class of k + 1/2 ulps is
// 4096 k + 2047 < X < 4096 k + 2049.
//
// Step 4: X never equals such a D: N = D n would make the odd D >= 2047 divide a
// power of two. Then |N - D n| >= 1, so |X - D| >= 1 / n, and in units of x:
// |x - D/2| >= 1 / (2n) = x / N = x 2^(e-64) >= x 2^-63.
//
// Step 5: the 64-bit rounding of 1/n moves it by at most half its last place,
// |x64 - x| <= x 2^-64 < x 2^-63 <= |x - D/2|. So x64 lies strictly on the
// same side of every D/2 as x, and never on one: the class of x64 is the class
// of x, decided by X alone. For e = 0 Step 4 gives only x 2^-64, equal to the
// bound of Step 5: no closed form there.
//
// Step 6: with u = floor(X) (X is never a whole D): the halfway class of
// k + 1/2 is u = 4096 k + 2047 or 4096 k + 2048, otherwise the class of
// m = (u + 2048) >> 12 ulps. As n grows X falls, so a class is an interval of
// n: the class of m ulps holds while X > 4096 m - 2047, up to n = floor(N / D)
// with D = 4096 m - 2047 (N / D is never whole); the halfway class after it,
// k = m - 1, up to floor(N / (D - 2)).
//
// Conditions left to the caller: s + r stays below 2^(e+1) (Step 1), which the
// engine keeps by a clearance of the largest increment plus two ulps below the
// binade's top.

namespace series {

ClassPlace ClassPlace::of(StepClass c) {
  if (c.isHalfway()) {
    const std::int64_t k = c.fromEven < c.fromOdd ? c.fromEven : c.fromOdd;
    return {static_cast<std::uint64_t>(k) + 1, true};
  }
  return {static_cast<std::uint64_t>(c.fromEven), false};
}

StepClass ClassPlace::stepClass() const {
  if (halfway) return halfwayClass(level - 1);
  const auto m = static_cast<std::int64_t>(level);
  return {m, m};
}

Binade::Binade(int exponent)
    : exponent_(exponent),
      base_(std::ldexp(1.0, exponent)),
      ulp_(std::ldexp(1.0, exponent - kFractionBits)),
      ulpsPerUnit_(std::ldexp(1.0, kFractionBits - exponent)),
      numerator_(exponent >= 1 && exponent <= 63 ? std::uint64_t{1} << (64 - exponent) : 0) {}

StepClass Binade::classBySteps(std::uint64_t n) const {
  const Extended r = reciprocal(n);
  const double odd = base_ + ulp_;
  const double fromEven = addReciprocal(base_, r);
  const double fromOdd = addReciprocal(odd, r);
  return {static_cast<std::int64_t>((fromEven - base_) / ulp_),
          static_cast<std::int64_t>((fromOdd - odd) / ulp_)};
}

StepClass Binade::classByFormula(std::uint64_t n) const {
  const std::uint64_t u = numerator_ / n;  // Step 6
  const std::uint64_t grid = u % kGridSteps;
  if (grid == 2047 || grid == 2048) return halfwayClass(u / kGridSteps);
  const auto m = static_cast<std::int64_t>((u + 2048) / kGridSteps);
  return {m, m};
}

std::uint64_t Binade::endOfClass(StepClass c) const {
  const ClassPlace place = ClassPlace::of(c);
  if (place.level == 0) return UINT64_MAX;
  const std::uint64_t d = classDivisor(place.level);
  return numerator_ / (place.halfway ? d - 2 : d);
}

std::uint64_t Binade::estimatedEnd(StepClass c) const {
  // 1/n in ulps is r; the extended sum sits on a grid of ulp/2048. A class of m
  // ulps lasts while r >= m - 1/2 + 1/4096; a halfway class of k + 1/2 ulps while
  // r >= k + 1/2 - 1/4096.
  // A double quotient is close enough: the exact steps around it decide.
  constexpr double kGridHalf = 1.0 / 4096;
  double r;
  if (c.isHalfway()) {
    r = static_cast<double>(c.fromEven < c.fromOdd ? c.fromEven : c.fromOdd) + 0.5 - kGridHalf;
  } else if (c.fromEven == 0) {
    return UINT64_MAX;  // s no longer changes in this binade
  } else {
    r = static_cast<double>(c.fromEven) - 0.5 + kGridHalf;
  }
  const double n = ulpsPerUnit_ / r;
  return n >= 0x1p64 ? UINT64_MAX : static_cast<std::uint64_t>(n);
}

std::uint64_t Binade::lastOfClass(std::uint64_t first, StepClass c, std::uint64_t cap,
                                  StepClass& next) const {
  if (!hasClosedForm()) return searchLastOfClass(first, c, cap, next);
  const std::uint64_t end = endOfClass(c);
  if (end >= cap) return cap;
  next = classByFormula(end + 1);
  return end;
}

std::uint64_t Binade::searchLastOfClass(std::uint64_t first, StepClass c, std::uint64_t cap,
                                        StepClass& next) const {
  // The estimate is good to an n or two: gallop from it to a bracket, then the
  // exact steps at the boundary decide by bisection.
  const std::uint64_t guess = std::clamp(estimatedEnd(c), first, cap);
  const bool inClass = guess == first || classBySteps(guess) == c;
  const Bracket b = inClass ? bracketUpwards(guess, c, cap) : bracketDownwards(first, guess, c);
  if (b.hi == 0) return cap;  // the class reaches cap
  const std::uint64_t end =
      firstWhere(b.lo + 1, b.hi, [&](std::uint64_t n) { return classBySteps(n) != c; });
  next = classBySteps(end);
  return end - 1;
}

// From lo in class c, steps of 1, 2, 4, ... up to the first n outside it; hi = 0
// where cap is in the class.
Binade::Bracket Binade::bracketUpwards(std::uint64_t lo, StepClass c, std::uint64_t cap) const {
  for (std::uint64_t step = 1; lo < cap; step *= 2) {
    const std::uint64_t probe = cap - lo > step ? lo + step : cap;
    if (classBySteps(probe) != c) return {lo, probe};
    lo = probe;
  }
  return {cap, 0};
}

// From hi outside class c, steps of 1, 2, 4, ... down to the last n inside it,
// never below `first`, which is.
Binade::Bracket Binade::bracketDownwards(std::uint64_t first, std::uint64_t hi, StepClass c) const {
  for (std::uint64_t step = 1;; step *= 2) {
    const std::uint64_t probe = hi - first > step ? hi - step : first;
    if (probe == first || classBySteps(probe) == c) return {probe, hi};
    hi = probe;
  }
}

}  // namespace series
