#pragma once
// What of ln and e^x (log_exp.h) the tests reach beyond the program's use: the
// largest extended value, and the two evaluated at run-time precisions only.

#include "series/numbers/extended.h"

namespace series {

// The largest finite extended value, (2^64 - 1) * 2^16320.
Extended largestExtended();

namespace detail {
// ln and exponential evaluated at run-time precisions only, from `limbs` 64-bit
// limbs (2 or more) on, doubled until the rounding is decided: what the two fall
// back to beyond their compiled precisions, which the tests force.
Extended lnAtRunTimePrecision(const Extended& x, int limbs);
Extended exponentialAtRunTimePrecision(const Extended& x, int limbs);
}  // namespace detail

}  // namespace series
