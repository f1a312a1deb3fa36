#pragma once
// Where a run reports: n = 1 000 000, 2 000 000, ..., 9 000 000, then every
// multiple of 10 000 000.

#include <cstdint>

namespace series {

// The report points numbered 1, 2, 3, ...: 1..10 are the millions up to 10^7,
// from there every ten millions. For every n below 2^64 these are exactly the
// points of the defined test |frac(n / step)| < 1e-10 in extended precision, with
// step 10^6 below 10^7 and 10^7 from there; there is none from the last one below
// 2^64 up to 2^64, the largest n a run can reach. Numbers let the runs find the
// next point and treat runs of points in bulk.
//
// Why the two agree. The test computes q = n / step rounded to 64 bits (n below
// 2^64 and the step are exact extended values), then q - trunc(q), which is exact.
// 1. A multiple n = k step has Q = k, a whole number below 2^64: q = k, fraction
//    0, a point.
// 2. Any other n = k step + r, 0 < r < step, has the fraction r / step of Q in
//    [1 / step, 1 - 1 / step], at least 10^-7 from a whole number. Q lies below
//    2^64 / 10^7 < 2^41, so q is within half an ulp of Q, 2^(40 - 64) = 2^-24
//    (5.96e-8) at most; below 10^7, Q < 10 and 2^-61. So trunc(q) = k and q's
//    fraction lies at least 10^-7 - 2^-24 = 4.04e-8 from a whole number: 400 times
//    the test's 1e-10, no point (kLeastFraction below; the tests also measure it).
// 3. 2^64 itself (the extended n after 2^64 - 1) has the fraction 0.9551616.
namespace report_points {

inline constexpr std::uint64_t kSmall = 1'000'000;
inline constexpr std::uint64_t kLarge = 10'000'000;
// The last point below 2^64 is 18 446 744 073 700 000 000.
inline constexpr std::uint64_t kLast = UINT64_MAX / kLarge + 9;

// Step 2's margin: the least distance of a non-multiple's computed fraction from a
// whole number, against the test's 1e-10.
inline constexpr double kLeastFraction = 1.0 / kLarge - 0x1p-24;
static_assert(UINT64_MAX / kLarge < std::uint64_t{1} << 41, "quotients below 2^41");
static_assert(kLeastFraction > 400 * 1e-10, "the rounded quotient never looks whole");

inline std::uint64_t point(std::uint64_t k) { return k <= 10 ? k * kSmall : (k - 9) * kLarge; }
// The number of points at or below n.
inline std::uint64_t countUpTo(std::uint64_t n) { return n < kLarge ? n / kSmall : n / kLarge + 9; }
// Whether a report comes at n.
inline bool isPoint(std::uint64_t n) { return n >= 1 && point(countUpTo(n)) == n; }
// The number of the first point at or after n, for n up to the last point.
inline std::uint64_t firstAtOrAfter(std::uint64_t n) { return n <= 1 ? 1 : countUpTo(n - 1) + 1; }
// The first point after n; UINT64_MAX where there is none below 2^64.
inline std::uint64_t pointAfter(std::uint64_t n) {
  const std::uint64_t k = countUpTo(n);
  return k < kLast ? point(k + 1) : UINT64_MAX;
}

}  // namespace report_points

}  // namespace series
