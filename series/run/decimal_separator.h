#pragma once

#include <string>

namespace series {

// The decimal separator of the user's locale as the C library finds it in the
// environment (LC_ALL, LC_NUMERIC, LANG); "." when it gives none. The window and
// the command line both take it from here. Leaves the process's locale as it was.
std::string localeDecimalSeparator();

}  // namespace series
