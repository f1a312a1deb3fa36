#include "series/step_classes.h"

#include <cmath>

#include "series/step.h"

namespace series {

Binade::Binade(int exponent)
    : exponent_(exponent),
      base_(std::ldexp(1.0, exponent)),
      ulp_(std::ldexp(1.0, exponent - 52)),
      ulpsPerUnit_(std::ldexp(1.0, 52 - exponent)) {}

StepClass Binade::classAt(std::uint64_t n) const {
  const Extended r = reciprocal(n);
  const double odd = base_ + ulp_;
  const double fromEven = addReciprocal(base_, r);
  const double fromOdd = addReciprocal(odd, r);
  return {static_cast<std::int64_t>((fromEven - base_) / ulp_),
          static_cast<std::int64_t>((fromOdd - odd) / ulp_)};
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
  // The estimate is good to an n or two; exact steps at the boundary decide.
  std::uint64_t lo = first;  // classAt(lo) == c
  std::uint64_t hi;          // classAt(hi) != c
  std::uint64_t guess = estimatedEnd(c);
  guess = guess < first ? first : (guess > cap ? cap : guess);
  if (guess == lo || classAt(guess) == c) {
    lo = guess;
    for (std::uint64_t step = 1;; step *= 2) {
      if (lo == cap) return cap;
      const std::uint64_t probe = cap - lo > step ? lo + step : cap;
      const StepClass there = classAt(probe);
      if (there != c) {
        hi = probe;
        next = there;
        break;
      }
      lo = probe;
    }
  } else {
    hi = guess;
    next = classAt(guess);
    for (std::uint64_t step = 1;; step *= 2) {
      const std::uint64_t probe = hi - lo > step ? hi - step : lo;
      if (probe == lo) break;
      const StepClass there = classAt(probe);
      if (there == c) {
        lo = probe;
        break;
      }
      hi = probe;
      next = there;
    }
  }
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    const StepClass there = classAt(mid);
    if (there == c) {
      lo = mid;
    } else {
      hi = mid;
      next = there;
    }
  }
  return lo;
}

}  // namespace series
