#pragma once
// 64 x 64 -> 128-bit products and 128 / 64 quotients for the integer arithmetic of
// the extended values: by the compiler's 128-bit type where it has one (GCC and
// Clang, also for aarch64 and WebAssembly), otherwise in 32-bit halves.

#include <cstdint>

#include "series/numbers/checked.h"

namespace series::wide {

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 U128;  // __extension__: quiet under -Wpedantic
#endif

struct Product {
  std::uint64_t hi, lo;
};

// The fallbacks for compilers without a 128-bit type (32-bit Arm and x86): built
// everywhere, so that the tests hold them to that type where there is one
// (tests/numbers/wide_int_test.cpp).

// a b from the four products of 32-bit halves.
inline Product multiplyInHalves(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = static_cast<std::uint32_t>(a), a1 = a >> 32;
  const std::uint64_t b0 = static_cast<std::uint32_t>(b), b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t mid =
      (p00 >> 32) + static_cast<std::uint32_t>(p01) + static_cast<std::uint32_t>(p10);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (mid >> 32),
          (mid << 32) | static_cast<std::uint32_t>(p00)};
}

// (hi:lo) / d and its remainder, one quotient bit at a time, for hi < d.
inline std::uint64_t divideBitByBit(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                                    std::uint64_t& remainder) {
  REIHE_CHECK(hi < d);
  std::uint64_t q = 0, r = hi;
  for (int i = 63; i >= 0; --i) {
    const bool carry = r >> 63;  // 2 r + 1 would pass 2^64: above d
    r = (r << 1) | ((lo >> i) & 1);
    if (carry || r >= d) {
      r -= d;
      q |= std::uint64_t{1} << i;
    }
  }
  remainder = r;
  return q;
}

inline Product multiply(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  const U128 p = static_cast<U128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  return multiplyInHalves(a, b);
#endif
}

// (hi:lo) / d and its remainder, for hi < d (so the quotient fits in 64 bits).
inline std::uint64_t divide(std::uint64_t hi, std::uint64_t lo, std::uint64_t d,
                            std::uint64_t& remainder) {
  REIHE_CHECK(hi < d);
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // The processor divides 128 by 64 bits in one instruction; the compiler's
  // 128-bit division would call a general routine.
  std::uint64_t q;
  __asm__("divq %[d]" : "=a"(q), "=d"(remainder) : "a"(lo), "d"(hi), [d] "r"(d));
  return q;
#elif defined(__SIZEOF_INT128__)
  const U128 u = (static_cast<U128>(hi) << 64) | lo;
  const std::uint64_t q = static_cast<std::uint64_t>(u / d);
  remainder = lo - q * d;
  return q;
#else
  return divideBitByBit(hi, lo, d, remainder);
#endif
}

}  // namespace series::wide
