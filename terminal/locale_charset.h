#pragma once
// The programs write their messages in UTF-8, as their sources hold them; a
// terminal shows the charset its locale names (LC_ALL, LC_CTYPE, LANG), which may
// be another one, such as ISO-8859-1.

#include <string>
#include <string_view>

namespace terminal {

// The charset of the locale the environment names (nl_langinfo(CODESET)); where
// the C library has no such locale, the one its name gives (de_DE.ISO-8859-1);
// empty where neither says.
std::string localeCharset();

// `utf8` in the locale's charset, by iconv. Unchanged where that is UTF-8, and in
// the C locale, whose ASCII says nothing of the terminal. A character the charset
// lacks becomes its transliteration or '?'; bytes that are not UTF-8 (a name from
// the command line, in the locale's charset already) pass as they are.
std::string inLocaleCharset(std::string_view utf8);

}  // namespace terminal
