#pragma once
// The integer parse of the input box: leading spaces, then a signed decimal number
// or an unsigned hexadecimal one ("$", "x", "X", "0x", "0X"), nothing after it.

#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace series {

// The input text is not a 32-bit whole number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws EConvertError when the text is not such a number or does not fit in 32 bits.
// Hexadecimal values are 32-bit two's-complement patterns: "$FFFFFFFF" is -1.
std::int32_t parseInt32(std::string_view text);

}  // namespace series
