#pragma once
// The tests' 128-bit unsigned integer for their exact references: the compiler's
// where it has one, otherwise two 64-bit halves (32-bit Arm and x86 have no
// __int128; u128_test holds the halves to the built-in type where there is one).
// Only what the references use: + - * / % & | shifts and comparisons, modulo
// 2^128 as the built-in type.
#include <bit>
#include <cstdint>

namespace test_support {

class TwoHalves {
 public:
  constexpr TwoHalves() = default;
  constexpr TwoHalves(std::uint64_t low) : lo_(low) {}  // implicit, as for the built-in type
  constexpr TwoHalves(std::uint64_t high, std::uint64_t low) : hi_(high), lo_(low) {}

  constexpr std::uint64_t high() const { return hi_; }
  constexpr std::uint64_t low() const { return lo_; }
  constexpr explicit operator std::uint64_t() const { return lo_; }
  constexpr explicit operator bool() const { return (hi_ | lo_) != 0; }

  friend constexpr TwoHalves operator+(TwoHalves a, TwoHalves b) {
    const std::uint64_t lo = a.lo_ + b.lo_;
    return {a.hi_ + b.hi_ + (lo < a.lo_), lo};
  }
  friend constexpr TwoHalves operator-(TwoHalves a, TwoHalves b) {
    return {a.hi_ - b.hi_ - (a.lo_ < b.lo_), a.lo_ - b.lo_};
  }
  friend constexpr TwoHalves operator*(TwoHalves a, TwoHalves b) {
    const TwoHalves low = wideProduct(a.lo_, b.lo_);
    return {low.hi_ + a.hi_ * b.lo_ + a.lo_ * b.hi_, low.lo_};
  }
  friend constexpr TwoHalves operator/(TwoHalves a, TwoHalves b) {
    TwoHalves r;
    return divide(a, b, r);
  }
  friend constexpr TwoHalves operator%(TwoHalves a, TwoHalves b) {
    TwoHalves r;
    divide(a, b, r);
    return r;
  }
  friend constexpr TwoHalves operator&(TwoHalves a, TwoHalves b) {
    return {a.hi_ & b.hi_, a.lo_ & b.lo_};
  }
  friend constexpr TwoHalves operator|(TwoHalves a, TwoHalves b) {
    return {a.hi_ | b.hi_, a.lo_ | b.lo_};
  }
  // Shifts by 0 to 127 bits.
  friend constexpr TwoHalves operator<<(TwoHalves a, int k) {
    if (k == 0) return a;
    if (k >= 64) return {a.lo_ << (k - 64), 0};
    return {(a.hi_ << k) | (a.lo_ >> (64 - k)), a.lo_ << k};
  }
  friend constexpr TwoHalves operator>>(TwoHalves a, int k) {
    if (k == 0) return a;
    if (k >= 64) return {0, a.hi_ >> (k - 64)};
    return {a.hi_ >> k, (a.lo_ >> k) | (a.hi_ << (64 - k))};
  }
  friend constexpr bool operator==(TwoHalves a, TwoHalves b) {
    return a.hi_ == b.hi_ && a.lo_ == b.lo_;
  }
  friend constexpr bool operator<(TwoHalves a, TwoHalves b) {
    return a.hi_ != b.hi_ ? a.hi_ < b.hi_ : a.lo_ < b.lo_;
  }
  friend constexpr bool operator>(TwoHalves a, TwoHalves b) { return b < a; }
  friend constexpr bool operator<=(TwoHalves a, TwoHalves b) { return !(b < a); }
  friend constexpr bool operator>=(TwoHalves a, TwoHalves b) { return !(a < b); }

  constexpr TwoHalves& operator+=(TwoHalves b) { return *this = *this + b; }
  constexpr TwoHalves& operator-=(TwoHalves b) { return *this = *this - b; }
  constexpr TwoHalves& operator<<=(int k) { return *this = *this << k; }
  constexpr TwoHalves& operator>>=(int k) { return *this = *this >> k; }
  constexpr TwoHalves& operator++() { return *this += 1; }

 private:
  // a b in full, from 32-bit halves.
  static constexpr TwoHalves wideProduct(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a0 = a & 0xFFFFFFFF, a1 = a >> 32, b0 = b & 0xFFFFFFFF, b1 = b >> 32;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t mid = (p00 >> 32) + (p01 & 0xFFFFFFFF) + (p10 & 0xFFFFFFFF);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32), (mid << 32) | (p00 & 0xFFFFFFFF)};
  }

  constexpr int bitLength() const {
    return hi_ != 0 ? 128 - std::countl_zero(hi_) : 64 - std::countl_zero(lo_);
  }

  // Long division, a bit at a time from a's highest set bit (b != 0).
  static constexpr TwoHalves divide(TwoHalves a, TwoHalves b, TwoHalves& r) {
    if (a.hi_ == 0 && b.hi_ == 0) {
      r = a.lo_ % b.lo_;
      return a.lo_ / b.lo_;
    }
    TwoHalves q;
    r = 0;
    for (int i = a.bitLength() - 1; i >= 0; --i) {
      const bool carry = (r.hi_ >> 63) != 0;  // 2 r + 1 would pass 2^128: above b
      r = (r << 1) | ((a >> i) & 1);
      q <<= 1;
      if (carry || r >= b) {
        r -= b;
        q = q | 1;
      }
    }
    return q;
  }

  std::uint64_t hi_ = 0, lo_ = 0;
};

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 U128;  // __extension__: quiet under -Wpedantic
#else
using U128 = TwoHalves;
#endif

}  // namespace test_support
