// The picture of --plot and of the page, for bounds across the parse's range: every
// coordinate in the picture, ticks a reader can use, a drift that shows its shape,
// and labels clear of the lines.
#include "harmonic/plot_svg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace {

// The full-width picture's viewBox; the first test checks this exact viewBox string, and every
// coordinate is bounded by these two numbers.
constexpr double kWidth = 960, kHeight = 760;  // the viewBox

// Bounds spread across the int32 range, from its minimum and non-positive values through small
// ones to large ones.
const std::int32_t kBounds[] = {INT32_MIN, -5, 0, 1, 2, 3, 15, 34, 40, 11347, 11358};

// The picture at its full width (plotSvg's), or drawn for a narrower one.
const std::string& pictureOf(std::int32_t a, double width = harmonic::kPlotWidth) {
  // Cached per bound and width, so every test draws each picture once; the returned reference
  // stays valid because std::map never moves its nodes on insertion.
  static std::map<std::pair<std::int32_t, double>, std::string> pictures;
  auto [at, added] = pictures.try_emplace({a, width});
  // The full width comes from plotSvg; any other width from plotOf's svg.
  if (added) {
    at->second = width == harmonic::kPlotWidth ? harmonic::plotSvg(a, ".")
                                               : harmonic::plotOf(a, ".", width).svg;
  }
  return at->second;
}

// The widths of a phone's screen and of a small tablet's.
const double kNarrowWidths[] = {320, 344, 600};

// The elements of the picture, one a line as plotSvg writes them.
std::vector<std::string> elements(const std::string& svg, const std::string& start) {
  // Each element runs from its start text up to the next newline, so this relies on one element
  // per line. If no newline follows, substr takes the rest and find from npos ends the loop.
  std::vector<std::string> found;
  std::size_t from = 0;
  while ((from = svg.find(start, from)) != std::string::npos) {
    const std::size_t end = svg.find('\n', from);
    found.push_back(svg.substr(from, end - from));
    from = end;
  }
  return found;
}

std::string attribute(const std::string& element, const std::string& name) {
  // The leading space keeps a search for x from matching inside cx or x1. Only the first
  // occurrence is read, and a missing attribute gives an empty string.
  const std::string key = " " + name + "=\"";
  const std::size_t at = element.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  return element.substr(from, element.find('"', from) - from);
}

double numberIn(const std::string& element, const std::string& name) {
  // An empty or missing attribute parses as 0.
  return std::strtod(attribute(element, name).c_str(), nullptr);
}

struct Point {
  double x, y;
};

// Reads "x,y x,y ..." pairs; strtod skips the spaces between them, and parsing stops at the first
// number that fails to parse or lacks a comma after it.
std::vector<Point> pointsOf(const std::string& polyline) {
  std::vector<Point> points;
  const std::string list = attribute(polyline, "points");
  const char* p = list.c_str();
  for (char* end;; p = end) {
    const double x = std::strtod(p, &end);
    if (end == p || *end != ',') break;
    const double y = std::strtod(end + 1, &end);
    points.push_back({x, y});
  }
  return points;
}

TEST(PlotSvg, EveryCoordinateIsFiniteAndInTheViewBox) {
  // Captures each coordinate attribute's name and value.
  const std::regex coordinate(R"re( (x|y|x1|y1|x2|y2|cx|cy)="([^"]*)")re");
  for (const std::int32_t a : kBounds) {
    const std::string& svg = pictureOf(a);
    EXPECT_NE(svg.find("viewBox=\"0 0 960 760\""), std::string::npos) << "a = " << a;
    std::size_t checked = 0;
    for (std::sregex_iterator it(svg.begin(), svg.end(), coordinate), end; it != end; ++it) {
      const double v = std::strtod((*it)[2].str().c_str(), nullptr);
      // x, x1, x2 and cx are horizontal and bounded by the width; the y names by the height.
      const double limit = (*it)[1].str().front() == 'x' || (*it)[1] == "cx" ? kWidth : kHeight;
      EXPECT_TRUE(std::isfinite(v) && v >= 0 && v <= limit) << "a = " << a << ": " << it->str();
      ++checked;
    }
    for (const std::string& line : elements(svg, "<polyline")) {
      const std::vector<Point> points = pointsOf(line);
      EXPECT_FALSE(points.empty()) << "a = " << a << ": " << line.substr(0, 80);
      for (const Point& p : points) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.x <= kWidth &&
                    p.y >= 0 && p.y <= kHeight)
            << "a = " << a << ": " << p.x << "," << p.y;
        ++checked;
      }
    }
    // More than 50 checked coordinates shows the regex and parser actually found the picture's
    // elements.
    EXPECT_GT(checked, 50u) << "a = " << a;
    EXPECT_EQ(svg.find("nan"), std::string::npos) << "a = " << a;
    EXPECT_EQ(svg.find("inf"), std::string::npos) << "a = " << a;
  }
}

// A tick label's value: its text, times ten to the raised exponent; U+2212 as minus.
double tickValue(const std::string& label) {
  // Swaps U+2212 for an ASCII minus so strtod and stoi can read the numbers.
  std::string text = std::regex_replace(label, std::regex("\u2212"), "-");
  const std::smatch parts = [&] {
    std::smatch m;
    // Matches ">mantissa" with an optional "·10<tspan>exponent</tspan>" before the next "<": group
    // 1 is the mantissa, group 2 the whole optional part, group 3 the exponent. ">2·10<tspan
    // dy=...>5</tspan><" gives 2 times 10^5.
    const std::regex label(std::string(R"(>([-0-9.]+)()") + "\u00b7" +
                           R"(10<tspan[^>]*>([-0-9]+)</tspan>)?<)");
    std::regex_search(text, m, label);
    return m;
  }();
  // A label that does not match gives NaN, which then fails the step and zero checks.
  if (parts.empty()) return NAN;
  const double mantissa = std::strtod(parts[1].str().c_str(), nullptr);
  return parts[3].matched ? mantissa * std::pow(10.0, std::stoi(parts[3].str())) : mantissa;
}

bool isOneTwoOrFiveTimesAPowerOfTen(double step) {
  // step 0.2: log10 is about -0.699, the power 0.1, m = 2. The 1e-9 keeps an exact power like 1000
  // in its own decade if log10 comes out just under 3.
  const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  const double m = step / power;
  return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
}

// For both panels, the sorted tick values must include exactly one zero and have gaps all equal,
// within a relative 1e-6, to the first gap.
TEST(PlotSvg, TicksAreEvenStepsOfOneTwoOrFiveTimesAPowerOfTenWithZeroLabelled) {
  for (const std::int32_t a : kBounds) {
    for (const char* kind : {"tick-sum", "tick-drift"}) {
      std::vector<double> values;
      for (const std::string& t : elements(pictureOf(a), std::string("<text class=\"") + kind)) {
        values.push_back(tickValue(t));
      }
      ASSERT_GE(values.size(), 3u) << "a = " << a << " " << kind;
      std::sort(values.begin(), values.end());
      EXPECT_TRUE(std::count(values.begin(), values.end(), 0.0) == 1) << "a = " << a << " " << kind;
      const double step = values[1] - values[0];
      EXPECT_TRUE(isOneTwoOrFiveTimesAPowerOfTen(step))
          << "a = " << a << " " << kind << " " << step;
      for (std::size_t i = 1; i < values.size(); ++i) {
        EXPECT_NEAR(values[i] - values[i - 1], step, step * 1e-6) << "a = " << a << " " << kind;
      }
    }
  }
}

TEST(PlotSvg, TheNAxisHasThreeTicksAtLeast) {
  for (const std::int32_t a : kBounds) {
    // Each panel has the n axis: half the labels are one panel's.
    const std::size_t ticks = elements(pictureOf(a), "<text class=\"tick-x\"").size() / 2;
    EXPECT_GE(ticks, 3u) << "a = " << a;
  }
}

TEST(PlotSvg, TheDriftShowsItsShape) {
  // Where the run takes many steps its drift grows from roundings of 10^-16 to far
  // more: the panel is scaled to it, so the line leaves the zero line visibly.
  for (const std::int32_t a : {15, 34, 40, 11347, 11358}) {
    const std::vector<std::string> drift = elements(pictureOf(a), "<polyline id=\"drift\"");
    ASSERT_EQ(drift.size(), 1u) << "a = " << a;
    // The drift line's vertical extent in picture units; y grows downward, so low is the top.
    double low = kHeight, high = 0;
    for (const Point& p : pointsOf(drift[0])) {
      low = std::min(low, p.y);
      high = std::max(high, p.y);
    }
    EXPECT_GT(high - low, 50) << "a = " << a << ": the drift's line is flat";
  }
}

struct Box {
  // Picture units with y growing downward, so top is smaller than bottom.
  double left, top, right, bottom;
};

// The least room a label's text takes: half the font size for each character.
Box leastBoxOf(const std::string& text) {
  // The text between the first '>' and the last "</text>"; each entity counts as one character,
  // and any nested markup is counted as characters too.
  const std::string content = std::regex_replace(
      text.substr(text.find('>') + 1, text.rfind("</text>") - text.find('>') - 1),
      std::regex("&[a-z]+;"), "x");
  std::size_t characters = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so each code point counts once.
  for (const char c : content) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const double width = 0.5 * 14 * static_cast<double>(characters);
  const double x = numberIn(text, "x"), y = numberIn(text, "y");
  const std::string anchor = attribute(text, "text-anchor");
  // The anchor sets where x lies in the box: its right edge for end, its middle for middle, and
  // otherwise its left edge.
  const double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
  // A band 10 above to 2 below the baseline, the least height a 14-unit font needs.
  return {left, y - 10, left + width, y + 2};
}

// Whether the segment p-q passes through the box, tested at many points along it.
bool crosses(Point p, Point q, const Box& b) {
  // 201 evenly spaced points including both ends, tested strictly inside the box, so a line that
  // only touches an edge does not count.
  for (int i = 0; i <= 200; ++i) {
    const double x = p.x + (q.x - p.x) * i / 200, y = p.y + (q.y - p.y) * i / 200;
    if (x > b.left && x < b.right && y > b.top && y < b.bottom) return true;
  }
  return false;
}

bool overlap(const Box& a, const Box& b) {
  // Strict comparisons: boxes that share an edge do not overlap.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

TEST(PlotSvg, LabelsAndTheLegendLieClearOfTheLinesAndOfEachOther) {
  for (const std::int32_t a : kBounds) {
    const std::string& svg = pictureOf(a);
    std::vector<std::pair<std::string, Box>> boxes;
    // Only these label ids are gathered; their count varies with the picture, which is why at
    // least the legend and one label are asserted.
    for (const char* id : {"bound-label", "finish-label", "stall-label", "stall-drift-label"}) {
      for (const std::string& t : elements(svg, "<text")) {
        if (attribute(t, "id") == id) boxes.emplace_back(id, leastBoxOf(t));
      }
    }
    const std::vector<std::string> legend = elements(svg, "<rect id=\"legend\"");
    ASSERT_EQ(legend.size(), 1u) << "a = " << a;
    const double lx = numberIn(legend[0], "x"), ly = numberIn(legend[0], "y");
    boxes.emplace_back("legend", Box{lx, ly, lx + numberIn(legend[0], "width"),
                                     ly + numberIn(legend[0], "height")});
    EXPECT_GE(boxes.size(), 2u) << "a = " << a;

    std::vector<std::pair<Point, Point>> segments;
    for (const std::string& line : elements(svg, "<polyline")) {
      const std::vector<Point> points = pointsOf(line);
      for (std::size_t i = 1; i < points.size(); ++i)
        segments.emplace_back(points[i - 1], points[i]);
    }
    // The bound's horizontal line counts as a segment like those of the polylines.
    for (const std::string& line : elements(svg, "<line id=\"bound\"")) {
      segments.push_back({{numberIn(line, "x1"), numberIn(line, "y1")},
                          {numberIn(line, "x2"), numberIn(line, "y2")}});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const auto& [name, box] = boxes[i];
      for (const auto& [p, q] : segments) {
        EXPECT_FALSE(crosses(p, q, box))
            << "a = " << a << ": a line crosses the " << name << " at " << p.x << "," << p.y;
      }
      // Starting at i + 1 compares each pair of boxes once.
      for (std::size_t j = i + 1; j < boxes.size(); ++j) {
        EXPECT_FALSE(overlap(box, boxes[j].second))
            << "a = " << a << ": the " << name << " covers the " << boxes[j].first;
      }
    }
  }
}

TEST(PlotSvg, EveryCurveIsClippedToItsPanel) {
  for (const std::int32_t a : kBounds) {
    std::map<std::string, std::string> clipOf;
    for (const std::string& line : elements(pictureOf(a), "<polyline")) {
      // Keyed by id, so a repeated id keeps the last clip-path it has.
      clipOf[attribute(line, "id")] = attribute(line, "clip-path");
    }
    // Exact map equality: a missing, added or renamed curve fails as well as a wrong clip.
    EXPECT_EQ(clipOf, (std::map<std::string, std::string>{{"sum", "url(#sumPanel)"},
                                                          {"harmonic", "url(#sumPanel)"},
                                                          {"float", "url(#sumPanel)"},
                                                          {"drift", "url(#driftPanel)"}}))
        << "a = " << a;
  }
}

// A text's box by the width of the picture's sans-serif font (digits 0.556 of the
// font size, most letters less), its raised exponent counted at that size too.
Box textBoxOf(const std::string& text) {
  const std::string content = std::regex_replace(
      std::regex_replace(text.substr(text.find('>') + 1), std::regex("<[^>]*>"), ""),
      std::regex("&[a-z]+;"), "x");
  std::size_t characters = 0;
  for (const char c : content) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  const double size = attribute(text, "font-size").empty() ? 14 : numberIn(text, "font-size");
  // "1 000" at size 14: 5 characters times 0.556 times 14 gives about 38.9 units.
  const double width = 0.556 * size * static_cast<double>(characters);
  const double x = numberIn(text, "x"), y = numberIn(text, "y");
  const std::string anchor = attribute(text, "text-anchor");
  const double left = anchor == "end" ? x - width : anchor == "middle" ? x - width / 2 : x;
  // From one font size above the baseline to a quarter below it, room for descenders.
  return {left, y - size, left + width, y + 0.25 * size};
}

TEST(PlotSvg, DrawnForANarrowScreenEveryTextTheLegendAndTheEndLieInTheWidth) {
  for (const double width : kNarrowWidths) {
    for (const std::int32_t a : kBounds) {
      const std::string& svg = pictureOf(a, width);
      const std::string at = "a = " + std::to_string(a) + " at " + std::to_string(width) + ": ";
      // The viewBox gives the drawn size; its width must equal the width asked for, and its height
      // bounds every text.
      const std::smatch size = [&] {
        std::smatch m;
        std::regex_search(svg, m, std::regex(R"re(viewBox="0 0 ([0-9.]+) ([0-9.]+)")re"));
        return m;
      }();
      ASSERT_FALSE(size.empty()) << at;
      EXPECT_EQ(std::stod(size[1].str()), width) << at;
      const double height = std::stod(size[2].str());
      // Each text whole in the picture; the n axis' labels apart.
      std::vector<Box> nLabels;
      for (const std::string& t : elements(svg, "<text")) {
        const Box b = textBoxOf(t);
        EXPECT_TRUE(b.left >= 0 && b.right <= width && b.top >= 0 && b.bottom <= height) << at << t;
        // The n labels of the upper panel only, each compared with the one before it in document
        // order.
        if (attribute(t, "class") == "tick-x" && numberIn(t, "y") < height / 2) {
          if (!nLabels.empty()) EXPECT_FALSE(overlap(nLabels.back(), b)) << at << t;
          nLabels.push_back(b);
        }
      }
      EXPECT_GE(nLabels.size(), 3u) << at;
      // The legend below the panels, in the width, with the end's label.
      const std::vector<std::string> legend = elements(svg, "<rect id=\"legend\"");
      ASSERT_EQ(legend.size(), 1u) << at;
      EXPECT_GE(numberIn(legend[0], "x"), 0) << at;
      EXPECT_LE(numberIn(legend[0], "x") + numberIn(legend[0], "width"), width) << at;
      // The end's label in the key (the stall's with the drift there).
      const bool finishes = svg.find("id=\"finish\"") != std::string::npos;
      const std::string label = finishes ? "finish-label" : "stall-label";
      std::size_t labels = 0;
      for (const std::string& t : elements(svg, "<text")) {
        if (attribute(t, "id") != label) continue;
        ++labels;
        EXPECT_GT(numberIn(t, "y"), numberIn(legend[0], "y")) << at << t;
      }
      EXPECT_EQ(labels, 1u) << at << "no " << label;
    }
  }
}

}  // namespace
