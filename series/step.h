#pragma once
// The step of a run, which defines every result: 1/n and the sum in extended
// precision, the sum rounded to a double as it is stored into s.

namespace series {

inline double addTerm(double s, long double n) {
  return static_cast<double>(static_cast<long double>(s) + 1.0L / n);
}

}  // namespace series
