#pragma once
// The program's one assertion. REIHE_CHECK(condition) states a precondition or
// an invariant the code relies on; the sanitizer, fuzz and debug builds test it
// and end the process with its place where it fails, the others compile it to
// nothing (the condition is not evaluated there, so it may be costly).

#if defined(REIHE_CHECKS)

namespace series::detail {
[[noreturn]] void checkFailed(const char* condition, const char* file, int line);
}  // namespace series::detail

#define REIHE_CHECK(condition)        \
  ((condition) ? static_cast<void>(0) \
               : ::series::detail::checkFailed(#condition, __FILE__, __LINE__))

#else

#define REIHE_CHECK(condition) static_cast<void>(sizeof(!(condition)))

#endif
