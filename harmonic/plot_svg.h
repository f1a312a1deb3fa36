#pragma once
// --plot: a picture of the run's s(n) beside the true sum H(n), in SVG.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace harmonic {

// The SVG for the bound a, from n = 1 to the run's end (its finish, or 2^64 where
// it never ends): s(n) of this arithmetic, H(n), a float sum and the line s = a,
// the finish or the stall marked; below, the drift s(n) - H(n). Labels in German,
// numbers with `decimalSeparator`.
std::string plotSvg(std::int32_t a, std::string_view decimalSeparator);

// The picture and the values it is drawn from, as texts for a table (for readers
// who do not see it): at each n of the run's points, n, s(n), H(n), the float sum
// and the drift, with `decimalSeparator`.
struct PlotRow {
  std::string n, s, h, single, drift;
};
struct Plot {
  std::string svg;
  std::vector<PlotRow> rows;
};
// `width`: the picture's in pixels, kPlotWidth as plotSvg draws it. Narrower (down to
// kNarrowestPlot) it is drawn for that width, for a narrow screen: its text at the same
// size, the legend and the labels of the run's end in a key below the panels.
constexpr double kPlotWidth = 960, kNarrowestPlot = 320;
Plot plotOf(std::int32_t a, std::string_view decimalSeparator, double width = kPlotWidth);

}  // namespace harmonic
