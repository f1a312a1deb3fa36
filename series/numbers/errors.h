#pragma once
// The two failures a run can meet. The run catches EConvertError itself (rejected
// input); EOverflow leaves the run and is shown by whoever started it.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace series {

// The input text is not a 32-bit whole number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
