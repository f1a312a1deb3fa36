// The 128-bit products and quotients of series/numbers/wide_int.h, the ones the
// build uses and the fallbacks of compilers without a 128-bit type (built and
// tested here too, though only 32-bit Arm and x86 use them), against the tests'
// own 128-bit integer: over operands at the edges of the halves and random ones.
#include "series/numbers/wide_int.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "support/u128.h"

namespace {

namespace wide = series::wide;
using test_support::U128;

U128 joined(std::uint64_t hi, std::uint64_t lo) { return (U128{hi} << 64) | U128{lo}; }

// Words where carries between the 32-bit halves and the top bit turn.
const std::vector<std::uint64_t> kEdges = {
    0,           1,           2,          3,          0xFFFFFFFF,       0x100000000,
    0x100000001, 0x1FFFFFFFF, 1ull << 62, 1ull << 63, (1ull << 63) + 1, ~0ull >> 1,
    ~0ull - 1,   ~0ull};

// The edges, and random words of every bit length.
std::vector<std::uint64_t> someWords() {
  std::vector<std::uint64_t> words = kEdges;
  std::mt19937_64 random(0x128);
  for (int i = 0; i < 200; ++i) words.push_back(random() >> (i % 64));
  return words;
}

using Multiply = wide::Product (*)(std::uint64_t, std::uint64_t);
using Divide = std::uint64_t (*)(std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t&);

struct Way {
  const char* name;
  Multiply multiply;
  Divide divide;
};

const Way kWays[] = {
    {"the build's", wide::multiply, wide::divide},
    {"the fallback", wide::multiplyInHalves, wide::divideBitByBit},
};

TEST(WideInt, ProductsAreTheFull128Bits) {
  const std::vector<std::uint64_t> words = someWords();
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    for (const std::uint64_t a : words) {
      for (const std::uint64_t b : words) {
        const wide::Product p = way.multiply(a, b);
        ASSERT_TRUE(joined(p.hi, p.lo) == U128{a} * U128{b}) << a << " * " << b;
      }
    }
  }
}

TEST(WideInt, QuotientsAndRemaindersAreExact) {
  const std::vector<std::uint64_t> words = someWords();
  std::mt19937_64 random(0xd1);
  for (const Way& way : kWays) {
    SCOPED_TRACE(way.name);
    for (const std::uint64_t d : words) {
      if (d == 0) continue;
      // High words below d: the largest, the smallest, one at random.
      for (const std::uint64_t hi : {d - 1, std::uint64_t{0}, random() % d}) {
        for (const std::uint64_t lo : words) {
          std::uint64_t r = ~0ull;
          const std::uint64_t q = way.divide(hi, lo, d, r);
          const U128 u = joined(hi, lo);
          ASSERT_TRUE(U128{q} == u / U128{d} && U128{r} == u % U128{d})
              << hi << ":" << lo << " / " << d;
        }
      }
    }
  }
}

}  // namespace
