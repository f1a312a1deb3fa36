#pragma once
// Unsigned integers of up to 16 896 bits, enough for every exact product and
// quotient the decimal conversion of an extended value needs (a value that would
// grow beyond them fails a REIHE_CHECK).

#include <array>
#include <cstdint>

#include "series/numbers/checked.h"

namespace series {

class BigUint {
 public:
  static constexpr int kMaxLimbs = 264;

  explicit BigUint(std::uint64_t v = 0) {
    limb_[0] = v;
    size_ = v ? 1 : 0;
  }
  // 5^k.
  static BigUint powerOfFive(int k);

  int size() const { return size_; }
  std::uint64_t limb(int i) const {
    REIHE_CHECK(i >= 0);
    return i < size_ ? limb_[i] : 0;
  }
  int bitLength() const;

  void multiply(std::uint64_t k);
  void add(std::uint64_t k);
  void shiftLeft(int bits);
  // Divides by 2^bits; returns whether a non-zero remainder was dropped.
  bool shiftRight(int bits);
  // Divides by k; returns the remainder.
  std::uint64_t divide(std::uint64_t k);

  // floor(*this / d) for a quotient below 2^128 (hi, lo); returns whether the
  // remainder is non-zero. Leaves *this unspecified.
  bool divideInto(const BigUint& d, std::uint64_t& hi, std::uint64_t& lo);

 private:
  void trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }
  // Compares *this with d * 2^bits.
  int compareShifted(const BigUint& d, int bits) const;
  // *this -= d * 2^bits, for *this >= d * 2^bits.
  void subtractShifted(const BigUint& d, int bits);

  std::array<std::uint64_t, kMaxLimbs> limb_{};
  int size_ = 0;
};

}  // namespace series
