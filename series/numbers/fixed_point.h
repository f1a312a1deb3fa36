#pragma once
// Fixed-point numbers of 64-bit limbs for the evaluation of ln and e^x: two's
// complement, with 16 integer bits (sign included) and F = 64 limbs - 16 fraction
// bits. Fixed<L> has L limbs; Fixed<kRunTimeLimbs> as many as it is made with,
// for the precisions beyond the compiled ones (log_exp.cpp).
//
// The error of each operation in units of the last place, 2^-F, which the error
// budgets of log_exp.cpp count:
//   + and -, negation, multiplySmall    exact (for results in range)
//   shiftRight, divideSmall, *          truncated: below 1 unit
//   narrow                              truncated: below 1 unit of the result
//   fromMagnitude                       truncated: below 1 unit (none where x has
//                                       no bits below 2^-F)

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "series/numbers/checked.h"
#include "series/numbers/extended.h"
#include "series/numbers/wide_int.h"

namespace series::fixed {

inline constexpr int kRunTimeLimbs = 0;
inline constexpr int kIntegerBits = 16;

template <int L>
struct Fixed {
  using Limbs = std::conditional_t<L == kRunTimeLimbs, std::vector<std::uint64_t>,
                                   std::array<std::uint64_t, L>>;
  Limbs limb{};  // limb[0] is the lowest

  // Zero, of `limbs` limbs (L where L is fixed).
  static Fixed zero(int limbs = L) {
    Fixed f;
    if constexpr (L == kRunTimeLimbs) f.limb.assign(limbs, 0);
    REIHE_CHECK(limbs >= 1 && f.size() == limbs);
    return f;
  }
  static Fixed bit(int position, int limbs = L) {  // 2^(position - fractionBits())
    Fixed f = zero(limbs);
    REIHE_CHECK(position >= 0 && position < f.bits());
    f.limb[position / 64] = std::uint64_t{1} << (position % 64);
    return f;
  }
  static Fixed one(int limbs = L) { return bit(64 * limbs - kIntegerBits, limbs); }

  int size() const { return static_cast<int>(limb.size()); }  // limbs
  int bits() const { return 64 * size(); }
  int fractionBits() const { return bits() - kIntegerBits; }
  Fixed zeroOfSameSize() const { return zero(size()); }

  bool isNegative() const { return limb[size() - 1] >> 63; }
  bool isZero() const {
    for (std::uint64_t w : limb) {
      if (w) return false;
    }
    return true;
  }
  // The index of the highest set bit of a value >= 0, -1 for zero.
  int highestBit() const {
    REIHE_CHECK(!isNegative());
    for (int i = size() - 1; i >= 0; --i) {
      if (limb[i]) return 64 * i + 63 - std::countl_zero(limb[i]);
    }
    return -1;
  }
  // 64 bits starting at bit `position` (which may be negative: zeros below bit 0).
  std::uint64_t bitsFrom(int position) const {
    const auto word = [&](int i) { return i >= 0 && i < size() ? limb[i] : std::uint64_t{0}; };
    const int q = position >= 0 ? position / 64 : -((-position + 63) / 64);
    const int r = position - 64 * q;
    if (r == 0) return word(q);
    return (word(q) >> r) | (word(q + 1) << (64 - r));
  }
  // Whether any bit below `position` is set.
  bool anyBelow(int position) const {
    if (position <= 0) return false;
    if (position >= bits()) return !isZero();
    for (int i = 0; i < position / 64; ++i) {
      if (limb[i]) return true;
    }
    return position % 64 != 0 && (limb[position / 64] << (64 - position % 64)) != 0;
  }
};

template <int L>
Fixed<L> operator+(const Fixed<L>& a, const Fixed<L>& b) {
  REIHE_CHECK(a.size() == b.size());
  Fixed<L> r = a.zeroOfSameSize();
  std::uint64_t carry = 0;
  for (int i = 0; i < a.size(); ++i) {
    const std::uint64_t s = a.limb[i] + b.limb[i];
    const std::uint64_t t = s + carry;
    carry = (s < a.limb[i]) | (t < s);
    r.limb[i] = t;
  }
  return r;
}

template <int L>
Fixed<L> operator-(const Fixed<L>& a, const Fixed<L>& b) {
  REIHE_CHECK(a.size() == b.size());
  Fixed<L> r = a.zeroOfSameSize();
  std::uint64_t borrow = 0;
  for (int i = 0; i < a.size(); ++i) {
    const std::uint64_t d = a.limb[i] - b.limb[i];
    r.limb[i] = d - borrow;
    borrow = (a.limb[i] < b.limb[i]) | (d < borrow);
  }
  return r;
}

template <int L>
Fixed<L> operator-(const Fixed<L>& a) {
  return a.zeroOfSameSize() - a;
}

// Signed order.
template <int L>
bool operator<(const Fixed<L>& a, const Fixed<L>& b) {
  REIHE_CHECK(a.size() == b.size());
  if (a.isNegative() != b.isNegative()) return a.isNegative();
  for (int i = a.size() - 1; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
  }
  return false;
}

// a / 2^k for a >= 0, truncated.
template <int L>
Fixed<L> shiftRight(const Fixed<L>& a, int k) {
  REIHE_CHECK(!a.isNegative() && k >= 0);
  Fixed<L> r = a.zeroOfSameSize();
  const int words = k / 64, bits = k % 64;
  for (int i = 0; i + words < a.size(); ++i) {
    std::uint64_t w = a.limb[i + words] >> bits;
    if (bits && i + words + 1 < a.size()) w |= a.limb[i + words + 1] << (64 - bits);
    r.limb[i] = w;
  }
  return r;
}

// a * k for a >= 0 and a result in range: exact.
template <int L>
Fixed<L> multiplySmall(const Fixed<L>& a, std::uint64_t k) {
  REIHE_CHECK(!a.isNegative());
  Fixed<L> r = a.zeroOfSameSize();
  std::uint64_t carry = 0;
  for (int i = 0; i < a.size(); ++i) {
    const wide::Product p = wide::multiply(a.limb[i], k);
    r.limb[i] = p.lo + carry;
    carry = p.hi + (r.limb[i] < carry);
  }
  REIHE_CHECK(carry == 0 && !r.isNegative());
  return r;
}

// a / k for a >= 0, truncated.
template <int L>
Fixed<L> divideSmall(const Fixed<L>& a, std::uint64_t k) {
  REIHE_CHECK(!a.isNegative() && k != 0);
  Fixed<L> r = a.zeroOfSameSize();
  std::uint64_t remainder = 0;
  for (int i = a.size() - 1; i >= 0; --i) {
    r.limb[i] = wide::divide(remainder, a.limb[i], k, remainder);
  }
  return r;
}

// Zeros for the full product of two values of n limbs.
template <int L>
auto productLimbs([[maybe_unused]] int n) {
  if constexpr (L == kRunTimeLimbs) {
    return std::vector<std::uint64_t>(2 * n);
  } else {
    return std::array<std::uint64_t, 2 * L>{};
  }
}

// a * b for a, b >= 0 and a result in range, truncated.
template <int L>
Fixed<L> operator*(const Fixed<L>& a, const Fixed<L>& b) {
  REIHE_CHECK(a.size() == b.size() && !a.isNegative() && !b.isNegative());
  const int n = a.size();
  auto p = productLimbs<L>(n);
  for (int i = 0; i < n; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < n; ++j) {
      const wide::Product q = wide::multiply(a.limb[i], b.limb[j]);
      std::uint64_t lo = q.lo + carry;
      std::uint64_t hi = q.hi + (lo < carry);
      lo += p[i + j];
      hi += lo < p[i + j];
      p[i + j] = lo;
      carry = hi;
    }
    p[i + n] = carry;
  }
  // The product has twice the fraction bits; keep the upper ones. They start at
  // bit 48 of limb n - 1, and the 16 bits above those kept must be zero.
  constexpr int kShift = 64 - kIntegerBits;
  REIHE_CHECK(p[2 * n - 1] >> kShift == 0);
  Fixed<L> r = a.zeroOfSameSize();
  for (int j = 0; j < n; ++j) r.limb[j] = (p[n - 1 + j] >> kShift) | (p[n + j] << (64 - kShift));
  REIHE_CHECK(!r.isNegative());
  return r;
}

// |x| for a finite x whose magnitude is below 2^15, truncated, in `limbs` limbs.
template <int L>
Fixed<L> fromMagnitude(const Extended& x, int limbs = L) {
  REIHE_CHECK(x.isFinite() && x.isWellFormed() &&
              (x.significand == 0 || x.exponent + 64 <= kIntegerBits - 1));
  Fixed<L> r = Fixed<L>::zero(limbs);
  if (x.significand == 0) return r;
  const int low = x.exponent + r.fractionBits();  // position of the significand's bit 0
  if (low <= -64) return r;
  if (low < 0) {
    r.limb[0] = x.significand >> -low;
    return r;
  }
  const int word = low / 64, bits = low % 64;
  r.limb[word] = x.significand << bits;
  if (bits && word + 1 < limbs) r.limb[word + 1] = x.significand >> (64 - bits);
  return r;
}

// A value of one limb more cut to L (the lowest limb dropped): truncated.
template <int L, int W>
Fixed<L> narrow(const Fixed<W>& a) {
  static_assert(L == kRunTimeLimbs ? W == kRunTimeLimbs : W == L + 1);
  Fixed<L> r = Fixed<L>::zero(a.size() - 1);
  for (int i = 0; i < r.size(); ++i) r.limb[i] = a.limb[i + 1];
  return r;
}

}  // namespace series::fixed
