#pragma once
// The mathematics beside the program's arithmetic: the true harmonic numbers
// H(k) = 1 + 1/2 + ... + 1/k, decided exactly (MPFR), for comparing with the n
// and s the run computes in doubles.

#include <cstdint>
#include <string>

namespace harmonic {

// The least whole k with H(k) > a, in decimal digits. Exact for every a the
// parse accepts (H(k) - a is compared with certified bounds, at a precision
// raised until its sign is proven); a <= 0 gives 1.
std::string leastKAbove(std::int32_t a);

// H(n) for n >= 1, rounded to a double (for pictures; n up to 2^64 - 1).
double harmonicNumber(std::uint64_t n);

}  // namespace harmonic
