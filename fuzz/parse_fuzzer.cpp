// The integer parse on any text, against a grammar written apart from it; and the
// compact form of a text, taken alike.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>

#include "series/numbers/parse.h"

namespace {

// Spaces, then a signed decimal or an unsigned hexadecimal number, nothing else.
std::optional<std::int32_t> referenceParse(const std::string& text) {
  static const std::regex decimal(R"(^ *([+-]?)([0-9]+)$)");
  static const std::regex hex(R"(^ *(\$|0x|0X|x|X)([0-9A-Fa-f]+)$)");
  std::smatch m;
  if (std::regex_match(text, m, decimal)) {
    std::string digits = m[2].str();
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 10) return std::nullopt;
    const long long magnitude = std::strtoll(digits.c_str(), nullptr, 10);
    const long long value = m[1].str() == "-" ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
  }
  if (std::regex_match(text, m, hex)) {
    std::string digits = m[2].str();
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
    if (digits.size() > 8) return std::nullopt;
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(std::strtoull(digits.c_str(), nullptr, 16)));
  }
  return std::nullopt;
}

std::optional<std::int32_t> parsed(const std::string& text) {
  try {
    return series::parseInt32(text);
  } catch (const series::EConvertError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 256) return -1;  // the grammar's regex recurses per character
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::optional<std::int32_t> got = parsed(text);
  if (got != referenceParse(text)) __builtin_trap();
  // The compact text the window keeps of a huge paste is taken alike, at any bound.
  for (const std::size_t bound : {series::kShortestCompactBound, std::size_t{64}}) {
    const std::string compact = series::compactInput(text, bound);
    if (compact.size() > bound || parsed(compact) != got) __builtin_trap();
  }
  return 0;
}
