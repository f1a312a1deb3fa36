#pragma once
// The texts of the five boxes, for views that keep them in memory (the command
// line, the page, the tests), and which of them changed since they were last taken.

#include <array>
#include <string>
#include <string_view>

#include "series/run/run_view.h"

namespace series {

class BoxTexts {
 public:
  // Ea holds the input as typed, the others nothing; none counts as changed.
  explicit BoxTexts(std::string_view input = {}) : texts_(withInput(input)), taken_(texts_) {}

  const std::string& operator[](Box box) const { return texts_[index(box)]; }
  std::string& operator[](Box box) { return texts_[index(box)]; }

  // Hands each box whose text differs from the one last taken to take(box, text),
  // in the order of series::Box; they then count as taken. A text changed and
  // changed back in between is no change.
  template <class Take>
  void takeChanged(Take take) {
    for (const Box box : kAll) {
      const std::size_t i = index(box);
      if (texts_[i] == taken_[i]) continue;
      taken_[i] = texts_[i];
      take(box, texts_[i]);
    }
  }

  static constexpr std::array<Box, 5> kAll{Box::Ea, Box::En, Box::Es, Box::Eungefaehr, Box::EZeit};

 private:
  static constexpr std::size_t index(Box box) { return static_cast<std::size_t>(box); }
  static std::array<std::string, kAll.size()> withInput(std::string_view input) {
    std::array<std::string, kAll.size()> texts;
    texts[index(Box::Ea)] = std::string(input);
    return texts;
  }

  std::array<std::string, kAll.size()> texts_;
  std::array<std::string, kAll.size()> taken_;  // as last taken
};

}  // namespace series
