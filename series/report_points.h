#pragma once
// Where a run reports: n = 1 000 000, 2 000 000, ..., 9 000 000, then every
// multiple of 10 000 000.

#include <cmath>
#include <cstdint>

namespace series {

// The report test as the run defines it: |frac(n / step)| < 1e-10 in extended
// precision. Kept as the reference the numbering below is checked against.
inline bool isReportPointLiteral(long double n) {
  const long double q = n / (n >= 1e7L ? 1e7L : 1e6L);
  return std::fabs(q - std::trunc(q)) < 1e-10L;
}

// The report points numbered 1, 2, 3, ...: 1..10 are the millions up to 10^7,
// from there every ten millions. For every n below 2^64 these are exactly the
// points of the literal test; the point after the last one below 2^64 lies beyond
// the largest n a run can reach, as the literal test has it. Numbers let the
// runs find the next point and treat runs of points in bulk.
namespace report_index {

inline constexpr std::uint64_t kSmall = 1'000'000;
inline constexpr std::uint64_t kLarge = 10'000'000;
// The last point below 2^64 is 18 446 744 073 700 000 000.
inline constexpr std::uint64_t kLast = UINT64_MAX / kLarge + 9;

inline std::uint64_t point(std::uint64_t k) { return k <= 10 ? k * kSmall : (k - 9) * kLarge; }
// The number of points at or below n.
inline std::uint64_t countUpTo(std::uint64_t n) { return n < kLarge ? n / kSmall : n / kLarge + 9; }
// point(k) for any k, also past the last point below 2^64 (exact in extended).
inline long double pointAsExtended(std::uint64_t k) {
  return k <= 10 ? static_cast<long double>(k) * 1e6L : static_cast<long double>(k - 9) * 1e7L;
}

}  // namespace report_index

}  // namespace series
