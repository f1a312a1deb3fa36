/*
 * Parses the input box's text as a 32-bit integer: spaces are skipped, then a hexadecimal prefix
 * selects an unsigned hex parse, otherwise an optional sign and decimal digits follow. Every
 * remaining character must be a digit, so trailing text fails, and each failure throws
 * EConvertError quoting the whole text.
 */
#include "series/parse.h"

#include <string>

#include "series/errors.h"

namespace series {
namespace {

[[noreturn]] void reject(std::string_view text) {
  throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int32_t parseInt32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::string_view rest = text.substr(i);

  std::size_t prefix = 0;
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    prefix = 1;
  } else if (rest.starts_with("0x") || rest.starts_with("0X")) {
    prefix = 2;
  }
  if (prefix != 0) {
    std::string_view digits = rest.substr(prefix);
    if (digits.empty()) reject(text);
    std::uint64_t value = 0;
    for (char c : digits) {
      int d = hexDigitValue(c);
      if (d < 0) reject(text);
      value = value * 16 + static_cast<unsigned>(d);
      // Checked after each digit, so value stays below 2^36 and cannot wrap; "$100000000" fails on
      // its ninth digit.
      if (value > 0xFFFFFFFFu) reject(text);
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }

  bool negative = false;
  if (rest.starts_with('+') || rest.starts_with('-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) reject(text);
  std::int64_t magnitude = 0;
  // -2147483648 needs one more than the positive limit; negated in 64 bits, that magnitude
  // converts to int32 exactly.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (char c : rest) {
    if (c < '0' || c > '9') reject(text);
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) reject(text);
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace series
