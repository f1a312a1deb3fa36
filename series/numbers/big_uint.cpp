/*
 * Fixed-capacity unsigned arithmetic on little-endian 64-bit limbs: multiplication and addition by
 * one word, shifts by any bit count, short division, and a long division whose quotient is below
 * 2^128. Most mutating methods end with trim, so a non-zero value's top limb is non-zero and zero
 * has size 0; bitLength relies on this. divideInto does binary long division through
 * compareShifted and subtractShifted, which read d * 2^bits limb by limb via shiftedLimb instead
 * of building it.
 */
#include "series/numbers/big_uint.h"

#include <bit>

#include "series/numbers/checked.h"
#include "series/numbers/wide_int.h"

namespace series {
namespace {

constexpr std::uint64_t kFiveTo27 = 7450580596923828125ull;  // the largest power of 5 in 64 bits

// Limb i of d * 2^bits.
std::uint64_t shiftedLimb(const BigUint& d, int bits, int i) {
  // For example, bits = 70 gives words 1 and rest 6, so limb i is limb i-1 shifted up 6 bits,
  // joined with the top 6 bits of limb i-2.
  const int words = bits / 64, rest = bits % 64;
  const std::uint64_t here = i - words >= 0 ? d.limb(i - words) : 0;
  // Returning here matters because with rest 0 the shift below by 64 would be undefined.
  if (rest == 0) return here;
  const std::uint64_t below = i - words - 1 >= 0 ? d.limb(i - words - 1) : 0;
  return (here << rest) | (below >> (64 - rest));
}

}  // namespace

BigUint BigUint::powerOfFive(int k) {
  REIHE_CHECK(k >= 0);
  BigUint p(1);
  // Whole factors of 5^27 keep each multiplier within one limb; k = 30 multiplies by 5^27 and then
  // by 125.
  for (; k >= 27; k -= 27) p.multiply(kFiveTo27);
  std::uint64_t rest = 1;
  for (; k > 0; --k) rest *= 5;
  p.multiply(rest);
  return p;
}

int BigUint::bitLength() const {
  return size_ == 0 ? 0 : 64 * size_ - std::countl_zero(limb_[size_ - 1]);
}

void BigUint::multiply(std::uint64_t k) {
  std::uint64_t carry = 0;
  for (int i = 0; i < size_; ++i) {
    const wide::Product p = wide::multiply(limb_[i], k);
    limb_[i] = p.lo + carry;
    // The high half of a 64-by-64 product is at most 2^64 - 2, so adding the wrap flag cannot
    // overflow.
    carry = p.hi + (limb_[i] < carry);
  }
  if (carry) {
    REIHE_CHECK(size_ < kMaxLimbs);
    limb_[size_++] = carry;
  }
  trim();
}

void BigUint::add(std::uint64_t k) {
  for (int i = 0; k != 0; ++i) {
    if (i == size_) {
      REIHE_CHECK(size_ < kMaxLimbs);
      limb_[size_++] = 0;
    }
    limb_[i] += k;
    // After the addition, k becomes the carry (0 or 1), so the loop ends at the first limb that
    // does not wrap.
    k = limb_[i] < k;
  }
}

void BigUint::shiftLeft(int bits) {
  REIHE_CHECK(bits >= 0);
  if (size_ == 0 || bits == 0) return;
  const int words = bits / 64, rest = bits % 64;
  // The top limb may be zero (trimmed below), but it must fit.
  const int newSize = size_ + words + 1;
  REIHE_CHECK(newSize <= kMaxLimbs);
  // The loop runs top-down because the source index from never exceeds i, so each limb is read
  // before it is overwritten.
  for (int i = newSize - 1; i >= 0; --i) {
    const int from = i - words;
    const std::uint64_t here = from >= 0 && from < size_ ? limb_[from] : 0;
    const std::uint64_t below = from - 1 >= 0 && from - 1 < size_ ? limb_[from - 1] : 0;
    limb_[i] = rest ? (here << rest) | (below >> (64 - rest)) : here;
  }
  size_ = newSize;
  trim();
}

bool BigUint::shiftRight(int bits) {
  REIHE_CHECK(bits >= 0);
  if (bits == 0) return false;
  const int words = bits / 64, rest = bits % 64;
  bool dropped = false;
  for (int i = 0; i < words && i < size_; ++i) dropped |= limb_[i] != 0;
  if (words < size_ && rest) dropped |= (limb_[words] << (64 - rest)) != 0;
  const int newSize = size_ > words ? size_ - words : 0;
  // The loop runs bottom-up because the sources i + words and above lie at or above the limb being
  // written.
  for (int i = 0; i < newSize; ++i) {
    const std::uint64_t here = limb_[i + words];
    const std::uint64_t above = i + words + 1 < size_ ? limb_[i + words + 1] : 0;
    limb_[i] = rest ? (here >> rest) | (above << (64 - rest)) : here;
  }
  size_ = newSize;
  trim();
  return dropped;
}

std::uint64_t BigUint::divide(std::uint64_t k) {
  REIHE_CHECK(k != 0);
  std::uint64_t remainder = 0;
  // Because remainder < k, each 128-by-64 step yields a quotient that fits one limb.
  for (int i = size_ - 1; i >= 0; --i) limb_[i] = wide::divide(remainder, limb_[i], k, remainder);
  trim();
  return remainder;
}

int BigUint::compareShifted(const BigUint& d, int bits) const {
  // The highest limb d * 2^bits can reach is at most top - 1, so the scan begins at the larger of
  // that and size_.
  const int top = d.size() + bits / 64 + 1;
  for (int i = (top > size_ ? top : size_) - 1; i >= 0; --i) {
    const std::uint64_t a = limb(i), b = shiftedLimb(d, bits, i);
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

void BigUint::subtractShifted(const BigUint& d, int bits) {
  REIHE_CHECK(compareShifted(d, bits) >= 0);
  std::uint64_t borrow = 0;
  for (int i = 0; i < size_; ++i) {
    const std::uint64_t b = shiftedLimb(d, bits, i);
    const std::uint64_t diff = limb_[i] - b;
    // A borrow leaves the limb when either subtraction wraps.
    const std::uint64_t next = (limb_[i] < b) | (diff < borrow);
    limb_[i] = diff - borrow;
    borrow = next;
  }
  trim();
}

bool BigUint::divideInto(const BigUint& d, std::uint64_t& hi, std::uint64_t& lo) {
  hi = lo = 0;
  REIHE_CHECK(d.size() > 0);
  if (d.size() == 1) {  // one limb: a short division
    const bool inexact = divide(d.limb(0)) != 0;
    REIHE_CHECK(size() <= 2);
    hi = limb(1);
    lo = limb(0);
    return inexact;
  }
  // Shift and subtract, one quotient bit at a time (the quotient has few bits).
  REIHE_CHECK(compareShifted(d, 128) < 0);  // the quotient below 2^128
  // If top is negative, d exceeds *this, the loop does not run and the quotient is 0.
  const int top = bitLength() - d.bitLength();
  for (int bit = top; bit >= 0; --bit) {
    if (compareShifted(d, bit) >= 0) {
      subtractShifted(d, bit);
      (bit >= 64 ? hi : lo) |= std::uint64_t{1} << (bit % 64);
    }
  }
  return size_ != 0;
}

}  // namespace series
