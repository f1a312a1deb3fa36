#include "series/run/decimal_separator.h"

#include <clocale>

namespace series {

std::string localeDecimalSeparator() {
  const char* current = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = current ? current : "C";
  const char* found = std::setlocale(LC_NUMERIC, "");
  const std::string separator = found ? std::localeconv()->decimal_point : "";
  std::setlocale(LC_NUMERIC, saved.c_str());
  return separator.empty() ? "." : separator;
}

}  // namespace series
