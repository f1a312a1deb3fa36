#include "series/run/errors.h"

#include "series/run/texts.h"

namespace series {

EOverflow::EOverflow(std::uint64_t n, double s)
    : std::runtime_error(std::string(texts::kOverflow)), n(n), s(s) {}

std::string errorBoxText(std::string_view message) {
  std::string text(message);
  // UTF-8: the last byte of a multi-byte character is >= 0x80, above '.', just as
  // the character's code is, so comparing the last byte is comparing the character.
  if (text.empty() || static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

}  // namespace series
