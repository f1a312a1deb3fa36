#pragma once
// What the mathematics says of a bound beside this arithmetic's run (--compare,
// --table): computed where the mathematics is built (cli/mathematics.h), written by
// each output format as it needs.

#include <cstdint>
#include <optional>
#include <string>

#include "series/engine/run_point.h"

namespace cli {

struct Comparison {
  std::int32_t a;
  std::optional<std::uint64_t> runN;         // this arithmetic's finishing n
  std::optional<std::string> mathematicalN;  // the least k with H(k) > a, in decimal;
                                             // none above largestComputed
  std::int32_t largestComputed;
  std::optional<std::string> difference;  // mathematical n - run's n, where both are
  std::optional<series::RunPoint> stall;  // where s stops growing, for an a beyond it
  // The numbers above as the texts give them: in digit groups, s as Es shows it
  // (empty where the number is missing).
  struct Shown {
    std::string runN, mathematicalN, stallN, stallS;
  } shown;
};

}  // namespace cli
