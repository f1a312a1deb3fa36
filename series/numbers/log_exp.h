#pragma once
// ln and e^x of extended values, correctly rounded to 64 bits (nearest, ties to
// even): the same digits on every machine, whatever its libm.

#include "series/numbers/extended.h"

namespace series {

// ln x for a finite x > 0 of the 80-bit range (below 2^16384, at least 2^-16445)
// or of the binade beyond either end.
Extended ln(const Extended& x);

// e^x for a finite x. Infinite when x exceeds ln of the largest extended value
// (about 11356.5234), as the 80-bit format overflows; +0 where e^x lies below the
// smallest normal extended value 2^-16382.
Extended exponential(const Extended& x);
// Whether exponential(x) is Infinite: a comparison, nothing evaluated.
bool exponentialOverflows(const Extended& x);

}  // namespace series
