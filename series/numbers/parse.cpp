#include "series/numbers/parse.h"

#include <string>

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

// After a hexadecimal prefix: up to eight digits, read as the bits of an int32.
std::int32_t parseHex(std::string_view digits, std::string_view text) {
  if (digits.empty()) reject(text);
  std::uint64_t value = 0;
  for (char c : digits) {
    const int d = hexDigitValue(c);
    if (d < 0) reject(text);
    value = value * 16 + static_cast<unsigned>(d);
    if (value > 0xFFFFFFFFu) reject(text);
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// A sign, then decimal digits within the range of an int32.
std::int32_t parseDecimal(std::string_view rest, std::string_view text) {
  bool negative = false;
  if (rest.starts_with('+') || rest.starts_with('-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  if (rest.empty()) reject(text);
  std::int64_t magnitude = 0;
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (char c : rest) {
    if (c < '0' || c > '9') reject(text);
    magnitude = magnitude * 10 + (c - '0');
    if (magnitude > limit) reject(text);
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

std::int32_t parseInt32(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const std::string_view rest = text.substr(i);
  if (rest.starts_with("0x") || rest.starts_with("0X")) return parseHex(rest.substr(2), text);
  if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) {
    return parseHex(rest.substr(1), text);
  }
  return parseDecimal(rest, text);
}

}  // namespace series
