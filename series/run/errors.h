#pragma once
// The failure a run can meet at a report: EOverflow leaves the run and is shown
// by whoever started it. (Rejected input, EConvertError, is caught by the run
// itself: series/numbers/parse.h.)

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace series {

// The estimate exceeded the largest extended value, at the report of n and s.
class EOverflow : public std::runtime_error {
 public:
  EOverflow(std::uint64_t n = 0, double s = 0);

  std::uint64_t n;
  double s;
};

// The text an error box shows for a message: a "." is appended unless the
// message already ends in "." or in a character that sorts before it.
std::string errorBoxText(std::string_view message);

}  // namespace series
