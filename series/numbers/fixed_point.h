#pragma once
// Fixed-point numbers of L 64-bit limbs for the evaluation of ln and e^x: two's
// complement, with 16 integer bits (sign included) and 64 L - 16 fraction bits.
// Every operation is exact or truncates by less than one unit of the last place,
// which is what the error bounds of log_exp.cpp count.

#include <array>
#include <bit>
#include <cstdint>

#include "series/numbers/extended.h"
#include "series/numbers/wide_int.h"

namespace series::fixed {

template <int L>
struct Fixed {
  static constexpr int kBits = 64 * L;
  static constexpr int kFractionBits = kBits - 16;

  std::array<std::uint64_t, L> limb{};  // limb[0] is the lowest

  static Fixed bit(int position) {  // 2^(position - kFractionBits)
    Fixed f;
    f.limb[position / 64] = std::uint64_t{1} << (position % 64);
    return f;
  }
  static Fixed one() { return bit(kFractionBits); }

  bool isNegative() const { return limb[L - 1] >> 63; }
  bool isZero() const {
    for (std::uint64_t w : limb) {
      if (w) return false;
    }
    return true;
  }
  // The index of the highest set bit of a positive value, -1 for zero.
  int highestBit() const {
    for (int i = L - 1; i >= 0; --i) {
      if (limb[i]) return 64 * i + 63 - std::countl_zero(limb[i]);
    }
    return -1;
  }
  // 64 bits starting at bit `position` (which may be negative: zeros below bit 0).
  std::uint64_t bitsFrom(int position) const {
    const auto word = [&](int i) { return i >= 0 && i < L ? limb[i] : std::uint64_t{0}; };
    const int q = position >= 0 ? position / 64 : -((-position + 63) / 64);
    const int r = position - 64 * q;
    if (r == 0) return word(q);
    return (word(q) >> r) | (word(q + 1) << (64 - r));
  }
  // Whether any bit below `position` is set.
  bool anyBelow(int position) const {
    if (position <= 0) return false;
    if (position >= kBits) return !isZero();
    for (int i = 0; i < position / 64; ++i) {
      if (limb[i]) return true;
    }
    return position % 64 != 0 && (limb[position / 64] << (64 - position % 64)) != 0;
  }
};

template <int L>
Fixed<L> operator+(const Fixed<L>& a, const Fixed<L>& b) {
  Fixed<L> r;
  std::uint64_t carry = 0;
  for (int i = 0; i < L; ++i) {
    const std::uint64_t s = a.limb[i] + b.limb[i];
    const std::uint64_t t = s + carry;
    carry = (s < a.limb[i]) | (t < s);
    r.limb[i] = t;
  }
  return r;
}

template <int L>
Fixed<L> operator-(const Fixed<L>& a, const Fixed<L>& b) {
  Fixed<L> r;
  std::uint64_t borrow = 0;
  for (int i = 0; i < L; ++i) {
    const std::uint64_t d = a.limb[i] - b.limb[i];
    r.limb[i] = d - borrow;
    borrow = (a.limb[i] < b.limb[i]) | (d < borrow);
  }
  return r;
}

template <int L>
Fixed<L> operator-(const Fixed<L>& a) {
  return Fixed<L>{} - a;
}

// Signed order.
template <int L>
bool operator<(const Fixed<L>& a, const Fixed<L>& b) {
  if (a.isNegative() != b.isNegative()) return a.isNegative();
  for (int i = L - 1; i >= 0; --i) {
    if (a.limb[i] != b.limb[i]) return a.limb[i] < b.limb[i];
  }
  return false;
}

// a / 2^k for a >= 0, truncated.
template <int L>
Fixed<L> shiftRight(const Fixed<L>& a, int k) {
  Fixed<L> r;
  const int words = k / 64, bits = k % 64;
  for (int i = 0; i + words < L; ++i) {
    std::uint64_t w = a.limb[i + words] >> bits;
    if (bits && i + words + 1 < L) w |= a.limb[i + words + 1] << (64 - bits);
    r.limb[i] = w;
  }
  return r;
}

// a * k for a >= 0 and a result in range: exact.
template <int L>
Fixed<L> multiplySmall(const Fixed<L>& a, std::uint64_t k) {
  Fixed<L> r;
  std::uint64_t carry = 0;
  for (int i = 0; i < L; ++i) {
    const wide::Product p = wide::multiply(a.limb[i], k);
    r.limb[i] = p.lo + carry;
    carry = p.hi + (r.limb[i] < carry);
  }
  return r;
}

// a / k for a >= 0, truncated.
template <int L>
Fixed<L> divideSmall(const Fixed<L>& a, std::uint64_t k) {
  Fixed<L> r;
  std::uint64_t remainder = 0;
  for (int i = L - 1; i >= 0; --i) r.limb[i] = wide::divide(remainder, a.limb[i], k, remainder);
  return r;
}

// a * b for a, b >= 0 and a result in range, truncated.
template <int L>
Fixed<L> operator*(const Fixed<L>& a, const Fixed<L>& b) {
  std::array<std::uint64_t, 2 * L> p{};
  for (int i = 0; i < L; ++i) {
    std::uint64_t carry = 0;
    for (int j = 0; j < L; ++j) {
      const wide::Product q = wide::multiply(a.limb[i], b.limb[j]);
      std::uint64_t lo = q.lo + carry;
      std::uint64_t hi = q.hi + (lo < carry);
      lo += p[i + j];
      hi += lo < p[i + j];
      p[i + j] = lo;
      carry = hi;
    }
    p[i + L] = carry;
  }
  // The product has 2 kFractionBits fraction bits; keep kFractionBits of them.
  constexpr int kShift = Fixed<L>::kFractionBits % 64;  // 48: starts in limb L - 1
  Fixed<L> r;
  for (int j = 0; j < L; ++j) r.limb[j] = (p[L - 1 + j] >> kShift) | (p[L + j] << (64 - kShift));
  return r;
}

// |x| for a finite x whose magnitude is below 2^15, truncated.
template <int L>
Fixed<L> fromMagnitude(const Extended& x) {
  Fixed<L> r;
  if (x.significand == 0) return r;
  const int low = x.exponent + Fixed<L>::kFractionBits;  // position of the significand's bit 0
  if (low <= -64) return r;
  if (low < 0) {
    r.limb[0] = x.significand >> -low;
    return r;
  }
  const int word = low / 64, bits = low % 64;
  r.limb[word] = x.significand << bits;
  if (bits && word + 1 < L) r.limb[word + 1] = x.significand >> (64 - bits);
  return r;
}

// A value of L + 1 limbs cut to L (the lowest limb dropped): truncated.
template <int L>
Fixed<L> narrow(const Fixed<L + 1>& a) {
  Fixed<L> r;
  for (int i = 0; i < L; ++i) r.limb[i] = a.limb[i + 1];
  return r;
}

}  // namespace series::fixed
