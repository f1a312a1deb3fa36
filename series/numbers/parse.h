#pragma once
// The integer parse of the input box: leading spaces, then a signed decimal number
// or an unsigned hexadecimal one ("$", "x", "X", "0x", "0X"), nothing after it.

#include <cstddef>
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

// Throws EConvertError when the text is not such a number or does not fit in 32 bits.
// Hexadecimal values are 32-bit two's-complement patterns: "$FFFFFFFF" is -1.
std::int32_t parseInt32(std::string_view text);

// The smallest bound compactInput takes.
inline constexpr std::size_t kShortestCompactBound = 16;

// `text` as parseInt32 takes it, in at most `maxBytes` bytes (at least
// kShortestCompactBound): without the leading spaces and the leading zeros of its
// digits, which the parse passes over, and cut (at a character's start) where still
// longer. Without them a number has at most 11 bytes; a longer text is none, and
// neither is any cut of it to 12 bytes or more, which a cut to 16 leaves.
std::string compactInput(std::string_view text, std::size_t maxBytes);

}  // namespace series
