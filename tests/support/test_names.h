#pragma once
// Names for the cases of parameterised tests, made from the cases' own texts, so
// that a case keeps its name from build to build. A test's name holds letters,
// digits and underscores only.

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

// Every other character as an underscore: for names already written as words.
inline std::string identifier(std::string_view name) {
  std::string id;
  for (const char c : name) id += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return id;
}

namespace detail {

inline std::string wordFor(char c) {
  switch (c) {
    case ' ':
      return "space";
    case '\t':
      return "tab";
    case '+':
      return "plus";
    case '-':
      return "minus";
    case '.':
      return "point";
    case '$':
      return "dollar";
    case '^':
      return "pow";
    case '_':
      return "underscore";
    default:
      return "char" + std::to_string(static_cast<unsigned char>(c));
  }
}

// Letters and digits as they are, every other character as a word, the parts
// joined by underscores; the characters of `separators` only part the words.
inline std::string spelled(std::string_view text, std::string_view separators) {
  std::string name;
  bool apart = false;  // the next letter or digit starts a new part
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      if (apart && !name.empty()) name += '_';
      apart = false;
      name += c;
    } else if (separators.find(c) != std::string_view::npos) {
      apart = true;
    } else {
      if (!name.empty()) name += '_';
      name += wordFor(c);
      apart = true;
    }
  }
  return name.empty() ? "empty" : name;
}

}  // namespace detail

// An input text where every character counts: "  40" is space_space_40, "-$5"
// minus_dollar_5, "" empty.
inline std::string spelledName(std::string_view text) { return detail::spelled(text, ""); }

// A case's description: its words joined, signs and points spelled, so that
// "hard -0.4747" is hard_minus_0_point_4747.
inline std::string describedName(std::string_view what) { return detail::spelled(what, " (),"); }

}  // namespace testing_support
