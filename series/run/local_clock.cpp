/*
 * Splits the current calendar time into local hours, minutes and seconds since midnight.
 */
#include "series/run/local_clock.h"

#include <ctime>

namespace series {

int localSecondsOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace series
