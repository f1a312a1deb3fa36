#include "terminal/locale_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>

namespace terminal {
namespace {

// The locale's name for LC_CTYPE, as the C library would choose it.
std::string_view localeName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return value;
  }
  return {};
}

// "ISO-8859-1" of "de_DE.ISO-8859-1@euro".
std::string charsetInName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {};
  const std::string_view rest = name.substr(dot + 1);
  return std::string(rest.substr(0, rest.find('@')));
}

// The name without case, '-' and '_': "utf8" for "UTF-8" and "utf8".
std::string plain(std::string_view charset) {
  std::string out;
  for (const char c : charset) {
    if (c != '-' && c != '_') out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return out;
}

bool leavesUtf8AsItIs(const std::string& charset) {
  const std::string name = plain(charset);
  return name.empty() || name == "utf8" || name == "ansix3.41968" || name == "ascii" ||
         name == "usascii";
}

// The length of the UTF-8 sequence `text` starts with, 0 where it starts with none.
std::size_t utf8SequenceLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0 || text.size() < length) return 0;
  const auto continues = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
  return std::all_of(text.begin() + 1, text.begin() + static_cast<std::ptrdiff_t>(length),
                     continues)
             ? length
             : 0;
}

std::string converted(iconv_t conversion, std::string_view utf8) {
  std::string out;
  char* in = const_cast<char*>(utf8.data());  // iconv does not write the input
  std::size_t inLeft = utf8.size();
  char buffer[256];
  char* to = buffer;
  std::size_t toLeft = sizeof buffer;
  const auto take = [&] {
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    to = buffer;
    toLeft = sizeof buffer;
  };
  while (inLeft > 0) {
    const std::size_t done = iconv(conversion, &in, &inLeft, &to, &toLeft);
    take();
    if (done != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // A character the charset lacks, or bytes that are not UTF-8.
    const std::size_t length = utf8SequenceLength({in, inLeft});
    out += length == 0 ? *in : '?';
    in += std::max<std::size_t>(length, 1);
    inLeft -= std::max<std::size_t>(length, 1);
  }
  // The end of a charset's shift state, where it has one.
  iconv(conversion, nullptr, nullptr, &to, &toLeft);
  take();
  return out;
}

}  // namespace

std::string localeCharset() {
  // The environment's LC_CTYPE for a moment, and then back to what it was (newlocale
  // would do without, but leaks where LOCPATH is set).
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  const bool found = std::setlocale(LC_CTYPE, "") != nullptr;
  std::string charset = found ? nl_langinfo(CODESET) : charsetInName(localeName());
  std::setlocale(LC_CTYPE, saved.c_str());
  return charset;
}

std::string inLocaleCharset(std::string_view utf8) {
  const std::string charset = localeCharset();
  if (leavesUtf8AsItIs(charset)) return std::string(utf8);
  const iconv_t conversion = iconv_open((charset + "//TRANSLIT").c_str(), "UTF-8");
  if (conversion == reinterpret_cast<iconv_t>(-1)) return std::string(utf8);
  std::string out = converted(conversion, utf8);
  iconv_close(conversion);
  return out;
}

}  // namespace terminal
