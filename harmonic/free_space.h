#pragma once
// Where the picture's labels can go: each takes the first of its candidate places
// that lies in its panel, crossed by no line and covering no label set before.

#include <string_view>
#include <vector>

namespace harmonic {

struct Point {
  double x, y;
};

struct Box {
  double left, top, right, bottom;
};

enum class Anchor { Start, Middle, End };

// The box of one line of text at (x, y), y its baseline, by an estimate of its width
// generous for the picture's sans-serif fonts.
Box textBox(double x, double y, std::string_view text, double fontSize, Anchor anchor);

class FreeSpace {
 public:
  void addLine(const std::vector<Point>& points);
  void addBox(const Box& box);

  bool isClear(const Box& box, const Box& panel) const;
  // The index of the first candidate that is clear, else 0; the one chosen is added.
  std::size_t take(const std::vector<Box>& candidates, const Box& panel);

 private:
  std::vector<std::pair<Point, Point>> segments_;
  std::vector<Box> boxes_;
};

}  // namespace harmonic
