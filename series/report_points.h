#pragma once
// Where a run reports: n = 1, 2, ..., 9 million, then every multiple of 10 million.

#include <cmath>

namespace series {

inline constexpr long double kSmallReportStep = 1e6L;
inline constexpr long double kLargeReportStep = 1e7L;
inline constexpr long double kLargeStepsFrom = 1e7L;

// The report test as the run defines it: |frac(n / step)| < 1e-10 in extended
// precision. Kept as the reference the counter below is checked against.
inline bool isReportPointLiteral(long double n) {
  const long double q = n / (n >= kLargeStepsFrom ? kLargeReportStep : kSmallReportStep);
  return std::fabs(q - std::trunc(q)) < 1e-10L;
}

// The report point after n, for n zero or a report point. For every n below 2^64
// this gives exactly the points of the literal test; the point after the last one
// below 2^64 lies beyond the largest n a run can reach, as the literal test has it.
inline long double nextReportPoint(long double n) {
  return n + (n < kLargeStepsFrom ? kSmallReportStep : kLargeReportStep);
}

}  // namespace series
