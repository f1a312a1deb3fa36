// The tests' two-half 128-bit integer (u128.h), which the exact references use
// where the compiler has no __int128: against the built-in type where there is
// one, and by its own identities everywhere.
#include "support/u128.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using test_support::TwoHalves;

// Operands of every bit length from 0 to 128, so that carries, borrows and long
// divisions cross the halves' boundary in every way.
struct Operands {
  std::mt19937_64 random{0x128};
  std::uint64_t word(int bits) {
    if (bits <= 0) return 0;
    return bits >= 64 ? random() : random() >> (64 - bits);
  }
  TwoHalves ofLength(int bits) { return {word(bits - 64), word(bits > 64 ? 64 : bits)}; }
  TwoHalves any() { return ofLength(static_cast<int>(random() % 129)); }
  TwoHalves nonZero() {
    for (;;) {
      const TwoHalves v = any();
      if (v) return v;
    }
  }
};

constexpr int kPairs = 20000;

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 BuiltIn;  // __extension__: quiet under -Wpedantic

BuiltIn builtIn(TwoHalves v) { return (static_cast<BuiltIn>(v.high()) << 64) | v.low(); }

::testing::AssertionResult same(TwoHalves got, BuiltIn want) {
  if (builtIn(got) == want) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got " << got.high() << ":" << got.low() << ", want "
         << static_cast<std::uint64_t>(want >> 64) << ":" << static_cast<std::uint64_t>(want);
}

TEST(TwoHalves, ComputesWhatTheBuiltInTypeDoes) {
  Operands operands;
  for (int i = 0; i < kPairs; ++i) {
    const TwoHalves a = operands.any(), b = operands.nonZero();
    const BuiltIn x = builtIn(a), y = builtIn(b);
    const int k = static_cast<int>(operands.random() % 128);
    SCOPED_TRACE(::testing::Message() << "pair " << i << ", shift " << k);
    ASSERT_TRUE(same(a + b, x + y));
    ASSERT_TRUE(same(a - b, x - y));
    ASSERT_TRUE(same(a * b, x * y));
    ASSERT_TRUE(same(a / b, x / y));
    ASSERT_TRUE(same(a % b, x % y));
    ASSERT_TRUE(same(a & b, x & y));
    ASSERT_TRUE(same(a | b, x | y));
    ASSERT_TRUE(same(a << k, x << k));
    ASSERT_TRUE(same(a >> k, x >> k));
    ASSERT_EQ(a < b, x < y);
    ASSERT_EQ(a <= b, x <= y);
    ASSERT_EQ(a == b, x == y);
  }
}
#endif

TEST(TwoHalves, DividesSoThatQuotientTimesDivisorPlusRemainderIsTheDividend) {
  Operands operands;
  for (int i = 0; i < kPairs; ++i) {
    const TwoHalves a = operands.any(), b = operands.nonZero();
    SCOPED_TRACE(::testing::Message() << "pair " << i);
    const TwoHalves q = a / b, r = a % b;
    ASSERT_TRUE(r < b);
    ASSERT_TRUE(q * b + r == a);
    ASSERT_TRUE(q <= a);
  }
  // Dividends with the top bit set, where doubling the partial remainder carries out.
  const TwoHalves top{std::uint64_t{1} << 63, 0}, large = top + (top - 1);
  ASSERT_TRUE(large / (top + 1) == 1 && large % (top + 1) == top - 2);
  ASSERT_TRUE(large / 3 * 3 + large % 3 == large);
}

}  // namespace
