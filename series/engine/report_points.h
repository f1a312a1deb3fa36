#pragma once
// Where a run reports: n = 1 000 000, 2 000 000, ..., 9 000 000, then every
// multiple of 10 000 000.

#include <cstdint>

namespace series {

// The report points numbered 1, 2, 3, ...: 1..10 are the millions up to 10^7,
// from there every ten millions. For every n below 2^64 these are exactly the
// points of the defined test |frac(n / step)| < 1e-10 in extended precision (the
// tests hold them to it); there is none from the last one below 2^64 up to 2^64,
// the largest n a run can reach. Numbers let the runs find the next point and
// treat runs of points in bulk.
namespace report_points {

inline constexpr std::uint64_t kSmall = 1'000'000;
inline constexpr std::uint64_t kLarge = 10'000'000;
// The last point below 2^64 is 18 446 744 073 700 000 000.
inline constexpr std::uint64_t kLast = UINT64_MAX / kLarge + 9;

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
