#pragma once
// Whether this build's C library converts to ISO-8859-1, which the tests of the
// messages in a Latin-1 locale need: a static build (those for other processors)
// finds none of its conversion modules.

#include <iconv.h>

namespace testing_support {

inline bool convertsToLatin1() {
  const iconv_t conversion = iconv_open("ISO-8859-1", "UTF-8");
  if (conversion == reinterpret_cast<iconv_t>(-1)) return false;
  iconv_close(conversion);
  return true;
}

}  // namespace testing_support
