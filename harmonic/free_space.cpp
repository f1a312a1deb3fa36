/*
 * Keeps the line segments and label boxes already placed in a picture, and decides where the next
 * label may go. isClear widens a box by a margin, requires the unwidened box to lie in its panel,
 * and rejects it when any stored segment crosses the widened box or any stored box overlaps it.
 * take tries the candidates in order and records the one chosen, so later labels keep clear of it.
 * Lines count only once addLine has stored them.
 */
#include "harmonic/free_space.h"

#include <algorithm>

namespace harmonic {
namespace {

constexpr double kCharacterWidth = 0.6;  // of the font size, for digits and letters alike
constexpr double kMargin = 3;            // kept clear around a label

// Whether the segment a-b passes through the box (Liang-Barsky).
bool crosses(Point a, Point b, const Box& box) {
  // Each of the four edges gives p, the direction along its axis, and q, the distance inside that
  // edge; the part of the segment within the box is the range of t between from and to. Example:
  // a=(0,5), b=(10,5), box left 2, right 4, top 0, bottom 10 gives from 0.2 and to 0.4, so it
  // crosses.
  const double dx = b.x - a.x, dy = b.y - a.y;
  double from = 0, to = 1;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {a.x - box.left, box.right - a.x, a.y - box.top, box.bottom - a.y};
  for (int i = 0; i < 4; ++i) {
    // A segment parallel to an edge is outside whenever its distance q is negative.
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      from = std::max(from, t);
    } else {
      to = std::min(to, t);
    }
    if (from > to) return false;
  }
  return true;
}

bool overlap(const Box& a, const Box& b) {
  // The comparisons are strict, so boxes that only touch along an edge do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool inside(const Box& box, const Box& panel) {
  return box.left >= panel.left && box.right <= panel.right && box.top >= panel.top &&
         box.bottom <= panel.bottom;
}

Box widened(const Box& box) {
  return {box.left - kMargin, box.top - kMargin, box.right + kMargin, box.bottom + kMargin};
}

}  // namespace

Box textBox(double x, double y, std::string_view text, double fontSize, Anchor anchor) {
  // Characters, not bytes: UTF-8 continuation bytes take no room of their own.
  const auto characters = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  // Example: "100" at font size 10 is 3 * 0.6 * 10 = 18 wide; anchored Middle at x = 50, it runs
  // from 41 to 59.
  const double width = static_cast<double>(characters) * kCharacterWidth * fontSize;
  const double left = anchor == Anchor::Start    ? x
                      : anchor == Anchor::Middle ? x - width / 2
                                                 : x - width;
  // The box reaches 0.8 of the font size above the baseline and 0.25 below it.
  return {left, y - 0.8 * fontSize, left + width, y + 0.25 * fontSize};
}

void FreeSpace::addLine(const std::vector<Point>& points) {
  // Each pair of neighbouring points becomes one segment; fewer than two points add none.
  for (std::size_t i = 1; i < points.size(); ++i) segments_.emplace_back(points[i - 1], points[i]);
}

void FreeSpace::addBox(const Box& box) { boxes_.push_back(box); }

bool FreeSpace::isClear(const Box& box, const Box& panel) const {
  const Box room = widened(box);
  // The panel test uses the box without its margin, so the margin may reach past the panel's edge.
  if (!inside(box, panel)) return false;
  const auto crossing = [&](const auto& s) { return crosses(s.first, s.second, room); };
  if (std::any_of(segments_.begin(), segments_.end(), crossing)) return false;
  return std::none_of(boxes_.begin(), boxes_.end(), [&](const Box& b) { return overlap(room, b); });
}

std::size_t FreeSpace::take(const std::vector<Box>& candidates, const Box& panel) {
  std::size_t chosen = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (isClear(candidates[i], panel)) {
      chosen = i;
      break;
    }
  }
  // When no candidate is clear, the first one is still taken and recorded; an empty list adds
  // nothing and returns 0.
  if (!candidates.empty()) addBox(candidates[chosen]);
  return chosen;
}

}  // namespace harmonic
