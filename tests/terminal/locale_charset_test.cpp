// The messages in the terminal's charset, under locales named in the environment.
#include "terminal/locale_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/latin1_conversion.h"

namespace {

// Sets LC_ALL for one test, and puts back what was there.
class LocaleCharset : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
  }
  void TearDown() override {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }
  static void useLocale(const char* name) { setenv("LC_ALL", name, 1); }

 private:
  std::optional<std::string> saved_;
};

// No such locale exists: its name gives the charset, as on a system that has not
// generated the user's locale.
constexpr const char* kLatin1 = "xx_XX.ISO-8859-1@reihe";

TEST_F(LocaleCharset, TheCharsetComesFromTheLocaleOrItsName) {
  useLocale(kLatin1);
  EXPECT_EQ(terminal::localeCharset(), "ISO-8859-1");
  useLocale("xx_XX.UTF-8");
  EXPECT_EQ(terminal::localeCharset(), "UTF-8");
  useLocale("xx_XX");
  EXPECT_EQ(terminal::localeCharset(), "");
}

TEST_F(LocaleCharset, Latin1) {
  if (!testing_support::convertsToLatin1()) {
    GTEST_SKIP() << "this build's C library has no conversion to ISO-8859-1";
  }
  useLocale(kLatin1);
  const struct {
    const char* what;
    std::string utf8, expected;
  } cases[] = {
      {"the program's texts", "Gleitkomma\u00fcberlauf, s w\u00e4chst",
       "Gleitkomma\xfc"
       "berlauf, s w\xe4"
       "chst"},
      {"a name from the command line, Latin-1 already", "zw\xf6lf.svg", "zw\xf6lf.svg"},
      {"a character Latin-1 lacks and cannot spell", "a \u4e2d b", "a ? b"},
      {"a sequence cut off at the end", "ab\xc3", "ab\xc3"},
      {"a text longer than the conversion's buffer", std::string(300, 'x') + "\u00fc",
       std::string(300, 'x') + "\xfc"},
      {"nothing", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal::inLocaleCharset(c.utf8), c.expected) << c.what;
}

TEST_F(LocaleCharset, UnchangedInUtf8AndInTheCLocale) {
  for (const char* locale : {"C.UTF-8", "xx_XX.utf8", "C", "POSIX"}) {
    useLocale(locale);
    EXPECT_EQ(terminal::inLocaleCharset("Gleitkomma\u00fcberlauf"), "Gleitkomma\u00fcberlauf")
        << locale;
  }
}

}  // namespace
