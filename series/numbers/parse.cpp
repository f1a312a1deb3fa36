#include "series/numbers/parse.h"

#include <string>

#include "series/numbers/checked.h"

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

// Where the digits after a prefix start to matter: past their leading zeros, but
// keeping one before a character that is no digit (which the parse rejects there)
// and two before an "x" at the very start, which would read as the prefix "0x".
std::size_t significantFrom(std::string_view digits, bool hex, bool atStart) {
  const std::size_t nonZero = digits.find_first_not_of('0');
  if (nonZero == std::string_view::npos) return digits.empty() ? 0 : digits.size() - 1;
  const char next = digits[nonZero];
  const bool digit = hex ? hexDigitValue(next) >= 0 : next >= '0' && next <= '9';
  if (digit || nonZero == 0) return nonZero;
  if (atStart && (next == 'x' || next == 'X') && nonZero >= 2) return nonZero - 2;
  return nonZero - 1;
}

std::size_t prefixLength(std::string_view rest) {
  if (rest.starts_with("0x") || rest.starts_with("0X")) return 2;
  return rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X') ||
                 rest.starts_with('+') || rest.starts_with('-')
             ? 1
             : 0;
}

}  // namespace

std::string compactInput(std::string_view text, std::size_t maxBytes) {
  REIHE_CHECK(maxBytes >= kShortestCompactBound);
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  const std::string_view rest = text.substr(start);
  const std::size_t prefix = prefixLength(rest);
  const bool hex = prefix == 2 || (prefix == 1 && rest[0] != '+' && rest[0] != '-');
  const std::string_view digits = rest.substr(prefix);
  std::string compact(rest.substr(0, prefix));
  compact += digits.substr(significantFrom(digits, hex, prefix == 0));
  if (compact.size() > maxBytes) {
    // Not inside a character: back over at most the three continuation bytes of
    // one (stray ones of broken UTF-8 stay), so that at least 13 bytes remain.
    constexpr std::size_t kMostContinuationBytes = 3;
    std::size_t cut = maxBytes;
    while (maxBytes - cut < kMostContinuationBytes &&
           (static_cast<unsigned char>(compact[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    compact.resize(cut);
  }
  return compact;
}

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
