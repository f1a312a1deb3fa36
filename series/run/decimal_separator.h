#pragma once

#include <optional>
#include <string>

namespace series {

// The decimal separator of the user's locale as the C library finds it in the
// environment (LC_ALL, LC_NUMERIC, LANG); none where that locale is not installed
// on this system. Leaves the process's locale as it was.
std::optional<std::string> cLibraryDecimalSeparator();

// The same, "." where the C library gives none. The command line takes it from here.
std::string localeDecimalSeparator();

}  // namespace series
