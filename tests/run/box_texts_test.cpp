// The boxes' texts of the views that keep them, and what the page posts of them.
#include "series/run/box_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using series::Box;
using series::BoxTexts;

std::vector<std::pair<Box, std::string>> changed(BoxTexts& boxes) {
  std::vector<std::pair<Box, std::string>> taken;
  boxes.takeChanged([&](Box box, const std::string& text) { taken.emplace_back(box, text); });
  return taken;
}

void set(BoxTexts& boxes, Box box, std::string text) { boxes[box] = std::move(text); }

TEST(BoxTexts, HoldTheInputAndGiveEachChangeOnce) {
  BoxTexts boxes("40");
  EXPECT_EQ(boxes[Box::Ea], "40");
  EXPECT_EQ(boxes[Box::En], "");
  EXPECT_TRUE(changed(boxes).empty()) << "the input is no change";

  set(boxes, Box::EZeit, "1");
  set(boxes, Box::En, "1 000");
  set(boxes, Box::Es, "7,48");
  set(boxes, Box::Es, "7,49");  // only the last text counts
  using Taken = std::vector<std::pair<Box, std::string>>;
  EXPECT_EQ(changed(boxes), (Taken{{Box::En, "1 000"}, {Box::Es, "7,49"}, {Box::EZeit, "1"}}));
  EXPECT_TRUE(changed(boxes).empty());

  // The same text again, or a text changed and changed back, is no change.
  set(boxes, Box::En, "1 000");
  set(boxes, Box::Es, "8");
  set(boxes, Box::Es, "7,49");
  EXPECT_TRUE(changed(boxes).empty());
  set(boxes, Box::Ea, "");
  EXPECT_EQ(changed(boxes), (Taken{{Box::Ea, ""}}));
}

}  // namespace
