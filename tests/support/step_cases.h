#pragma once
// What the step's checks share: the generator, exact references in integers, the x87
// oracle and the case families. step_test.cpp runs the families small (in CI, with
// recorded hashes of their results, so no draw may change), step_soak.cpp runs them
// large; each passes its own sizes and seeds.
#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "series/numbers/bits.h"
#include "series/numbers/extended.h"
#include "support/u128.h"

#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__))
#define REIHE_STEP_HAVE_X87 1
#else
#define REIHE_STEP_HAVE_X87 0
#endif

namespace step_cases {

using series::Extended;
using test_support::U128;

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr std::uint64_t kMaxN = ~std::uint64_t{0};  // 2^64 - 1

using series::bitsOf;
using series::fromBits;

inline double twoTo(int e) { return std::ldexp(1.0, e); }
inline int bitLength(std::uint64_t n) { return 64 - std::countl_zero(n); }
inline int bitLength(U128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  return hi ? 64 + bitLength(hi) : bitLength(static_cast<std::uint64_t>(v));
}

// SplitMix64: the same stream on every machine, so recorded results can be compared.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint64_t below(std::uint64_t bound) { return next() % bound; }
  int between(int lo, int hi) { return lo + static_cast<int>(below(hi - lo + 1)); }
  // s in [2^e, 2^(e+1)), its 52 stored bits uniform.
  double inBinade(int e) {
    return fromBits((static_cast<std::uint64_t>(1023 + e) << 52) | (next() >> 12));
  }
  double overWideBinades() { return inBinade(between(-11, 10)); }
  double inRunRange() {  // [1, 35), binade uniform
    for (;;) {
      const double s = inBinade(between(0, 5));
      if (s < 35) return s;
    }
  }
  std::uint64_t ofBitLength(int length) {  // 1 <= length <= 64
    return (next() >> (64 - length)) | (std::uint64_t{1} << (length - 1));
  }
  std::uint64_t ofRandomLength() { return ofBitLength(between(1, 64)); }
};

// s with its last stored bit set to `parity`.
inline double withParity(double s, std::uint64_t parity) {
  return fromBits((bitsOf(s) & ~std::uint64_t{1}) | parity);
}

// ---- exact references in integers --------------------------------------------------

// A 64-bit value m * 2^e, m normalised.
struct Value64 {
  std::uint64_t m;
  int e;
};

// 1/n rounded to nearest at 64 bits, by one exact division (1/n never lies halfway).
inline Value64 nearestReciprocal(std::uint64_t n) {
  const int length = bitLength(n);
  if (std::has_single_bit(n)) return {kTop, -62 - length};
  const int shift = 63 + length;  // 2^63 < 2^shift / n < 2^64
  const U128 one = U128{1} << shift;
  const auto q = static_cast<std::uint64_t>(one / n);
  const auto rest = static_cast<std::uint64_t>(one % n);
  return {q + (rest > n - rest ? 1 : 0), -shift};
}

// Why r is not the 64-bit value nearest to 1/n, or null where it is. From the
// definition: with r = m * 2^-E, |r - 1/n| = |m*n - 2^E| / (n * 2^E) must be less
// than half the spacing of 64-bit values next to r, 2^(-E-1), or 2^(-E-2) below r at
// the bottom of a binade.
inline const char* whyNotNearestReciprocal(std::uint64_t n, const Extended& r) {
  if (!r.isFinite() || r.negative) return "not a finite positive value";
  if (!(r.significand & kTop)) return "not normalised";
  const int E = -r.exponent;
  if (E < 63 || E > 127) return "outside [2^-64, 1]";
  const U128 product = static_cast<U128>(r.significand) * n;
  const U128 one = U128{1} << E;
  const U128 distance = product > one ? product - one : one - product;
  if (distance >= n) return "more than one ulp away";
  const bool finerBelow = r.significand == kTop && product > one;
  if ((finerBelow ? 4 * distance : 2 * distance) >= n) return "not the nearest";
  return nullptr;
}

// The sum s + r done exactly in 128 bits, then rounded as the step does: to 64 bits
// (three rules, to see where that rounding decides the double) and then to a double;
// and once, straight to a double. Used to find and label hard cases; on x86-64 the
// test holds it to the x87.
struct SumRounding {
  bool fits = false;     // the exact sum fits in 128 bits
  bool halfway = false;  // the 64-bit sum lies halfway between two doubles
  double nearestEven = 0, truncated = 0, tiesAway = 0, once = 0;
  bool sumRoundingDecides() const {
    return bitsOf(truncated) != bitsOf(nearestEven) || bitsOf(tiesAway) != bitsOf(nearestEven);
  }
};

enum class Rule { NearestEven, Truncate, TiesAway };

// v * 2^x (v != 0) rounded to `bits` significant bits.
inline U128 roundToBits(U128 v, int& x, int bits, Rule rule) {
  const int length = bitLength(v);
  if (length <= bits) return v;
  const int k = length - bits;
  U128 q = v >> k;
  const U128 rest = v - (q << k);
  const U128 half = U128{1} << (k - 1);
  if (rule == Rule::NearestEven ? rest > half || (rest == half && (q & 1))
                                : rule == Rule::TiesAway && rest >= half)
    ++q;
  x += k;
  if (bitLength(q) > bits) {  // rounded up to a power of two
    q >>= 1;
    ++x;
  }
  return q;
}

inline double toDouble(U128 v, int x) {  // v * 2^x, v below 2^53 and the value normal
  return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(v)), x);
}

inline SumRounding roundSum(double s, Value64 r) {  // s a positive normal double
  SumRounding out;
  const std::uint64_t b = bitsOf(s);
  const std::uint64_t S = (b & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int es = static_cast<int>(b >> 52) - 1075;
  const int low = std::min(es, r.e);
  if (std::max(es + 53, r.e + 64) - low + 1 > 128) return out;
  out.fits = true;
  const U128 exact = (static_cast<U128>(S) << (es - low)) + (static_cast<U128>(r.m) << (r.e - low));
  auto viaSum = [&](Rule rule) {
    int x = low;
    U128 v = roundToBits(exact, x, 64, rule);
    v = roundToBits(v, x, 53, Rule::NearestEven);
    return toDouble(v, x);
  };
  out.nearestEven = viaSum(Rule::NearestEven);
  out.truncated = viaSum(Rule::Truncate);
  out.tiesAway = viaSum(Rule::TiesAway);
  int x = low;
  U128 sum64 = roundToBits(exact, x, 64, Rule::NearestEven);
  sum64 <<= 64 - bitLength(sum64);
  out.halfway = (sum64 & 0x7FF) == 0x400;
  x = low;
  const U128 once = roundToBits(exact, x, 53, Rule::NearestEven);
  out.once = toDouble(once, x);
  return out;
}

#if REIHE_STEP_HAVE_X87

// ---- the x87 oracle ------------------------------------------------------------------

inline unsigned x87ControlWord() {
  unsigned short cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

// The step's roundings are to nearest-even only with the x87 set to round to nearest
// at 64 bits (the default on x86-64 Linux: control word 0x037F).
inline bool x87RoundsToNearest() { return (x87ControlWord() & 0x0F00u) == 0x0300u; }

inline std::uint64_t significandOf(long double x) {
  std::uint64_t m;
  std::memcpy(&m, &x, sizeof m);
  return m;
}

inline Extended fromX87(long double x) {
  unsigned char bytes[16] = {};
  std::memcpy(bytes, &x, 10);
  const int biased = (bytes[8] | (bytes[9] << 8)) & 0x7FFF;
  return {significandOf(x), biased - 16383 - 63, false, Extended::Kind::Finite};
}

inline long double x87Sum(double s, std::uint64_t n) {
  return static_cast<long double>(s) + 1.0L / static_cast<long double>(n);
}

inline double x87Step(double s, std::uint64_t n) { return static_cast<double>(x87Sum(s, n)); }

#endif  // REIHE_STEP_HAVE_X87

// ---- random pairs --------------------------------------------------------------------

// 1/n about 2^(e-52+t) with t in [-12, 12]: a few ulps of s either way, or fractions.
inline std::uint64_t nNearUlps(Random& rng, int e) {
  const int length = std::clamp(53 - e + rng.between(-12, 12), 1, 64);
  return rng.ofBitLength(length);
}

// n0 = 2^(53-e) / (2k+1), so that 1/n0 is about (k + 1/2) ulps of an s in binade e;
// w is how far n may move for 1/n to sweep about one 64-bit ulp either way.
struct HalfwayWindow {
  std::uint64_t n0 = 0, w = 0;
  bool valid = false;
};
inline HalfwayWindow halfwayWindow(int e, std::uint64_t k, std::uint64_t widest) {
  HalfwayWindow h;
  const std::uint64_t odd = 2 * k + 1;
  const U128 n0 = (U128{1} << (53 - e)) / odd;
  if (n0 < 2 || n0 > kMaxN) return h;
  h.n0 = static_cast<std::uint64_t>(n0);
  const U128 w = (U128{1} << (43 - e)) / (static_cast<U128>(odd) * odd);
  h.w = std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::min<U128>(w, widest)));
  h.w = std::min(h.w, h.n0 / 2);
  h.w = std::min(h.w, kMaxN - h.n0);
  h.valid = h.w > 0;
  return h;
}

// n with 1/n about (k + 1/2) ulps of an s in binade e, k below 2^12.
inline std::uint64_t nNearHalfway(Random& rng, int e) {
  for (;;) {
    const int bits = static_cast<int>(rng.below(13));
    const std::uint64_t k = rng.next() & ((std::uint64_t{1} << bits) - 1);
    const HalfwayWindow h = halfwayWindow(e, k, ~std::uint64_t{0});
    if (h.valid) return h.n0 - h.w + rng.below(2 * h.w + 1);
  }
}

struct PairKind {
  const char* name;
  std::function<std::pair<double, std::uint64_t>(Random&)> draw;
  bool needsHalfway = false;  // some sums must lie halfway between two doubles
};

inline const std::vector<PairKind>& pairKinds() {
  static const std::vector<PairKind> kinds = {
      {"s over 2^-11..2^11, n of random bit length",
       [](Random& g) {
         const double s = g.overWideBinades();
         return std::pair{s, g.ofRandomLength()};
       }},
      {"s in [1, 35), n of random bit length",
       [](Random& g) {
         const double s = g.inRunRange();
         return std::pair{s, g.ofRandomLength()};
       }},
      {"s in [1, 35), n uniform",
       [](Random& g) {
         const double s = g.inRunRange();
         return std::pair{s, std::max<std::uint64_t>(1, g.next())};
       }},
      {"s over 2^-11..2^11, 1/n within 2^+-12 ulps of s",
       [](Random& g) {
         const int e = g.between(-11, 10);
         const double s = g.inBinade(e);
         return std::pair{s, nNearUlps(g, e)};
       }},
      {"s in [1, 35), 1/n near (k + 1/2) ulps of s",
       [](Random& g) {
         const double s = g.inRunRange();
         return std::pair{s, nNearHalfway(g, std::ilogb(s))};
       },
       true},
      {"s over 2^-11..2^11, 1/n near (k + 1/2) ulps of s",
       [](Random& g) {
         const int e = g.between(-11, 10);
         const double s = g.inBinade(e);
         return std::pair{s, nNearHalfway(g, e)};
       },
       true},
      {"s over 2^-11..2^11, 1/n within 3 binades of s",  // where the 64-bit sum can tie
       [](Random& g) {
         const int e = g.between(-11, 10);
         const int length = std::clamp(-e + g.between(-3, 3), 1, 64);
         const double s = g.inBinade(e);
         return std::pair{s, g.ofBitLength(length)};
       }},
  };
  return kinds;
}

template <class Sink>
void drawPairs(const PairKind& kind, std::uint64_t seed, std::uint64_t count, Sink&& sink) {
  Random rng{seed};
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto [s, n] = kind.draw(rng);
    sink(s, n);
  }
}

// ---- hard cases ----------------------------------------------------------------------
// Each family calls sink(s, n) for its cases, in an order the recorded hashes fix.

// Every n >= 1 within `reach` of 2^k, for k from firstK to 63.
template <class F>
void nearPowersOfTwo(int firstK, std::int64_t reach, F&& f) {
  for (int k = firstK; k <= 63; ++k)
    for (std::int64_t j = -reach; j <= reach; ++j) {
      const std::uint64_t p = std::uint64_t{1} << k;
      if (j <= 0 && p <= static_cast<std::uint64_t>(-j)) continue;
      f(p + static_cast<std::uint64_t>(j));
    }
}

// s at and around the binade edges 2^-11 .. 2^11, and two random values per binade.
inline std::vector<double> edgeValues(std::uint64_t seed) {
  std::vector<double> v;
  Random rng{seed};
  for (int e = -11; e <= 11; ++e) {
    const std::uint64_t b = bitsOf(twoTo(e));
    for (std::uint64_t m = 0; m < 4; ++m) v.push_back(fromBits(b + m));
    for (std::uint64_t m = 1; m <= 4; ++m) v.push_back(fromBits(b - m));
    if (e < 11) {
      v.push_back(rng.inBinade(e));
      v.push_back(rng.inBinade(e));
    }
  }
  return v;
}

// The `count` largest n with every s of `ss`, then the `randomCount` largest with four
// random s each.
template <class Sink>
void belowMaxN(const std::vector<double>& ss, std::uint64_t count, Random& rng,
               std::uint64_t randomCount, Sink&& sink) {
  for (std::uint64_t i = 0; i < count; ++i)
    for (double s : ss) sink(s, kMaxN - i);
  for (std::uint64_t i = 0; i < randomCount; ++i)
    for (int t = 0; t < 4; ++t) sink(rng.overWideBinades(), kMaxN - i);
}

// Sums across a binade edge: s = 2^(e+1) - m ulps for m up to maxUlps, and 1/n about
// h/2 ulps for h from 2m - hBelow (at least 1) to 2m + 3, n within `reach` of the n0
// where it is exactly that.
template <class Sink>
void acrossBinadeEdges(std::uint64_t maxUlps, std::uint64_t hBelow, std::uint64_t reach,
                       Sink&& sink) {
  for (int e = -11; e <= 10; ++e) {
    const double top = twoTo(e + 1);
    for (std::uint64_t m = 1; m <= maxUlps; ++m) {
      const double s = fromBits(bitsOf(top) - m);
      for (std::uint64_t h = 2 * m > hBelow ? 2 * m - hBelow : 1; h <= 2 * m + 3; ++h) {
        const U128 n0 = (U128{1} << (53 - e)) / h;
        if (n0 > kMaxN - reach || n0 < 2 * reach) continue;
        const auto c = static_cast<std::uint64_t>(n0);
        for (std::uint64_t n = c - reach; n <= c + reach; ++n) sink(s, n);
      }
    }
  }
}

// Both parities of s: where the sum ties at the double, ties to even keeps one s and
// rounds the other up.
template <class Sink>
void bothParities(double s, std::uint64_t n, Sink&& sink) {
  sink(withParity(s, 0), n);
  sink(withParity(s, 1), n);
}

// The k of 1/n about (k + 1/2) ulps of s: every k up to everyUpTo, 2^j for j from
// firstPower to lastPower, and `random` k below 2^12.
struct HalfwayKs {
  std::uint64_t everyUpTo;
  int firstPower, lastPower, random;
};
// In each binade e, s at 2^e, 2 ulps above it and `randomS` random ones; n at most
// `widest` from n0 (halfwayWindow).
struct HalfwayAround {
  int randomS;
  std::uint64_t widest;
};
template <class Sink>
void nearHalfwayBothParities(Random& rng, const HalfwayKs& kSizes, const HalfwayAround& around,
                             Sink&& sink) {
  std::vector<std::uint64_t> ks;
  for (std::uint64_t k = 0; k <= kSizes.everyUpTo; ++k) ks.push_back(k);
  for (int j = kSizes.firstPower; j <= kSizes.lastPower; ++j) ks.push_back(std::uint64_t{1} << j);
  for (int i = 0; i < kSizes.random; ++i) ks.push_back(rng.below(4096));
  for (int e = -11; e <= 10; ++e) {
    const double base = twoTo(e);
    std::vector<double> ss = {base, fromBits(bitsOf(base) + 2)};
    for (int i = 0; i < around.randomS; ++i) ss.push_back(rng.inBinade(e));
    for (std::uint64_t k : ks) {
      const HalfwayWindow h = halfwayWindow(e, k, around.widest);
      if (!h.valid) continue;
      for (std::uint64_t n = h.n0 - h.w; n <= h.n0 + h.w; ++n)
        for (double s : ss) bothParities(s, n, sink);
    }
  }
}

// Ties of the 64-bit sum that decide the double: s within a binade of 1/n, so the bits
// of 1/n below the sum's 64 can be exactly one half; kept where truncating or rounding
// the tie away would change s. For n from 3 to below nBelow, then `randomCount` n of
// minLength to 64 bits. Returns how many (s, n) were tried.
template <class Sink>
std::uint64_t tiesThatDecide(Random& rng, std::uint64_t nBelow, std::uint64_t randomCount,
                             int minLength, Sink&& sink) {
  std::uint64_t tried = 0;
  auto tryN = [&](std::uint64_t n) {
    const Value64 r = nearestReciprocal(n);
    const int er = r.e + 63;  // 1/n in [2^er, 2^(er+1))
    for (int d = -1; d <= 1; ++d)
      for (std::uint64_t parity = 0; parity < 2; ++parity) {
        const double s = withParity(rng.inBinade(er + d), parity);
        ++tried;
        if (roundSum(s, r).sumRoundingDecides()) sink(s, n);
      }
  };
  for (std::uint64_t n = 3; n < nBelow; ++n) tryN(n);
  for (std::uint64_t i = 0; i < randomCount; ++i) tryN(rng.ofBitLength(rng.between(minLength, 64)));
  return tried;
}

// 64-bit sums halfway between two doubles: in each binade where a random s makes one,
// `perBinade` more random s and each with its last bit flipped, kept where halfway.
// For n from 3 to below nBelow, then `randomCount` n of random bit length.
template <class Sink>
void halfwaySums(Random& rng, std::uint64_t nBelow, std::uint64_t randomCount, int perBinade,
                 Sink&& sink) {
  auto tryN = [&](std::uint64_t n) {
    const Value64 r = nearestReciprocal(n);
    for (int e = -11; e <= 10; ++e) {
      if (!roundSum(rng.inBinade(e), r).halfway) continue;
      for (int t = 0; t < perBinade; ++t) {
        const double s = rng.inBinade(e);
        if (roundSum(s, r).halfway) sink(s, n);
        const double flipped = fromBits(bitsOf(s) ^ 1);
        if (roundSum(flipped, r).halfway) sink(flipped, n);
      }
    }
  };
  for (std::uint64_t n = 3; n < nBelow; ++n) tryN(n);
  for (std::uint64_t i = 0; i < randomCount; ++i) tryN(rng.ofRandomLength());
}

// Every n from 1 to below nBelow, a random s in each binade, both parities.
template <class Sink>
void everySmallN(Random& rng, std::uint64_t nBelow, Sink&& sink) {
  for (std::uint64_t n = 1; n < nBelow; ++n)
    for (int e = -11; e <= 10; ++e) bothParities(rng.inBinade(e), n, sink);
}

// s zero, subnormal, tiny or huge: fixed ones (with 2^-64 + 1 ulp where asked), then
// `tinyAndHuge` random tiny ones and as many huge, and `subnormal` random subnormals.
struct ExtremeS {
  bool justAbove2ToMinus64;
  int tinyAndHuge, subnormal;
};
// Against every n up to everyUpTo, 2^k - 1, 2^k and 2^k + 1 from k = firstPower,
// `random` n of random bit length, and 2^64 - 1.
struct ExtremeN {
  std::uint64_t everyUpTo;
  int firstPower, random;
};
template <class Sink>
void extremes(Random& rng, const ExtremeS& sSizes, const ExtremeN& nSizes, Sink&& sink) {
  std::vector<double> ss = {0.0,     fromBits(1),  fromBits(2), fromBits(0xFFFFFFFFFFFFF),
                            DBL_MIN, twoTo(-1000), twoTo(-65),  twoTo(-64)};
  if (sSizes.justAbove2ToMinus64) ss.push_back(fromBits(bitsOf(twoTo(-64)) + 1));
  for (double s : {twoTo(-63), twoTo(-12), twoTo(12), twoTo(52), twoTo(53), twoTo(64), twoTo(1000),
                   DBL_MAX, 34.1211257254267})
    ss.push_back(s);
  for (int i = 0; i < sSizes.tinyAndHuge; ++i)
    ss.push_back(rng.inBinade(rng.between(-1074 + 52, -12)));
  for (int i = 0; i < sSizes.tinyAndHuge; ++i) ss.push_back(rng.inBinade(rng.between(12, 1023)));
  for (int i = 0; i < sSizes.subnormal; ++i)
    ss.push_back(fromBits(rng.below(std::uint64_t{1} << 52)));
  std::vector<std::uint64_t> ns;
  for (std::uint64_t n = 1; n <= nSizes.everyUpTo; ++n) ns.push_back(n);
  for (int k = nSizes.firstPower; k <= 63; ++k) {
    const std::uint64_t p = std::uint64_t{1} << k;
    for (std::uint64_t n : {p - 1, p, p + 1}) ns.push_back(n);
  }
  for (int i = 0; i < nSizes.random; ++i) ns.push_back(rng.ofRandomLength());
  ns.push_back(kMaxN);
  for (double s : ss)
    for (std::uint64_t n : ns) sink(s, n);
}

}  // namespace step_cases
