/*
 * Prints a failed REIHE_CHECK's file, line and condition to stderr, then aborts.
 */
#include "series/numbers/checked.h"

#if defined(REIHE_CHECKS)

#include <cstdio>
#include <cstdlib>

namespace series::detail {

void checkFailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
  std::abort();
}

}  // namespace series::detail

#endif
