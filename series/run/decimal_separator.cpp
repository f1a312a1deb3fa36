/*
 * Switches LC_NUMERIC to the environment's locale just long enough to read its decimal point, then
 * restores the saved name, copied because setlocale may overwrite the string it returns.
 */
#include "series/run/decimal_separator.h"

#include <clocale>

namespace series {

std::optional<std::string> cLibraryDecimalSeparator() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = current ? current : "C";
  const char* found = std::setlocale(LC_NUMERIC, "");
  std::optional<std::string> separator;
  if (found) separator = std::localeconv()->decimal_point;
  std::setlocale(LC_NUMERIC, saved.c_str());
  if (separator && separator->empty()) separator = ".";
  return separator;
}

std::string localeDecimalSeparator() { return cLibraryDecimalSeparator().value_or("."); }

}  // namespace series
