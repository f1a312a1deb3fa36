#include "harmonic/plot_svg.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include "harmonic/free_space.h"
#include "harmonic/harmonic_number.h"
#include "harmonic/meaning.h"
#include "harmonic/plot_scales.h"
#include "series/engine/report_points.h"
#include "series/engine/sampled_run.h"
#include "series/numbers/extended.h"
#include "series/numbers/format.h"

namespace harmonic {
namespace {

namespace rp = series::report_points;

constexpr double kFontSize = 14;
constexpr double kKeyRow = 22;          // a line of the legend
constexpr double kStepsPerDecade = 20;  // samples on the logarithmic axis
constexpr double kShortestAxis = 10;    // a decade at least: ticks at 1, 2, 5, 10
constexpr double kBoundNear = 10;       // the line s = a drawn this close to the sums
constexpr double kRoundings = 4e-16;    // a few roundings of a double near 1

// The curves, in the legend's order; drawn the other way round, so that s lies on top.
struct Curve {
  const char* id;
  const char* label;  // in the legend; the drift's is its panel's title
  const char* style;
};
enum CurveName { kSum, kHarmonic, kFloat, kDrift };
constexpr Curve kCurves[] = {
    {"sum", "s(n): die Summe in double-Arithmetik", "stroke=\"#1f5fbf\" stroke-width=\"2.5\""},
    {"harmonic", "H(n) = 1 + 1/2 + ... + 1/n, genau",
     "stroke=\"#000\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\""},
    {"float", "dieselbe Summe in float", "stroke=\"#e67e22\" stroke-width=\"2\""},
    {"drift", "Abweichung s(n) \u2212 H(n)", "stroke=\"#1f5fbf\" stroke-width=\"2\""},
};
constexpr CurveName kLegend[] = {kSum, kHarmonic, kFloat};

// Where the picture's parts go. At its full width the legend and the end's labels
// lie in free places of the upper panel; narrower, the text keeps its size and
// those stand in a key below the panels, the title on two lines.
struct Layout {
  double width, height;
  Box sums;   // the upper panel: the sums
  Box drift;  // the lower one: the drift
  bool keyBelow;
  double keyTop;  // where the key begins, if below
};

Layout fullLayout() {
  return {kPlotWidth, 760, {100, 70, kPlotWidth - 30, 400}, {100, 490, kPlotWidth - 30, 690},
          false,      0};
}

// `keyLines` lines of key below the panels.
Layout narrowLayout(double width, std::size_t keyLines) {
  const Box sums{100, 84, width - 20, 384};
  const Box drift{100, sums.bottom + 90, width - 20, sums.bottom + 270};
  const double keyTop = drift.bottom + 62;
  const double height = keyTop + kKeyRow * static_cast<double>(keyLines) + 20;
  return {width, height, sums, drift, true, keyTop};
}

// The n of the picture: a logarithmic grid from 1 to `end`, from 10^7 on (where
// report points are ten million apart) the report point at or below each, and
// `end` itself.
std::vector<std::uint64_t> grid(std::uint64_t end) {
  std::vector<std::uint64_t> at;
  const double decades = std::log10(static_cast<double>(end));
  for (double x = 0; x < decades; x += 1 / kStepsPerDecade) {
    auto n = static_cast<std::uint64_t>(std::pow(10.0, x));
    if (n >= rp::kLarge) n = rp::point(rp::countUpTo(n));
    if (n < end && (at.empty() || at.back() < n)) at.push_back(n);
  }
  at.push_back(end);
  return at;
}

// The float sum s += 1/n in single precision at each n of `at` (it stops growing
// near n = 2^21 and stays).
std::vector<float> floatSums(const std::vector<std::uint64_t>& at) {
  std::vector<float> sums;
  float s = 0;
  std::uint64_t n = 0;
  bool stands = false;
  for (const std::uint64_t target : at) {
    while (!stands && n < target) {
      n += 1;
      const float next = s + 1.0f / static_cast<float>(n);
      stands = next == s;
      s = next;
    }
    sums.push_back(s);
  }
  return sums;
}

std::string number(double x, int decimals, std::string_view separator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, x);
  const std::string_view digits = text;
  const std::size_t dot = digits.find('.');
  if (dot == std::string_view::npos) return std::string(digits);
  std::string out(digits.substr(0, dot));
  out.append(separator);
  out.append(digits.substr(dot + 1));
  return out;
}

std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string coordinate(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

const char* anchorStyle(Anchor anchor) {
  switch (anchor) {
    case Anchor::Start:
      return "text-anchor=\"start\"";
    case Anchor::Middle:
      return "text-anchor=\"middle\"";
    case Anchor::End:
      break;
  }
  return "text-anchor=\"end\"";
}

// The part of a curve in the panel: where it leaves, it runs on along the panel's
// edge, just outside, where the clip hides it; so every point stays in the picture.
std::vector<Point> keptIn(const std::vector<Point>& points, const Box& panel) {
  const double above = panel.top - 1, below = panel.bottom + 1;
  const auto clamped = [&](double y) { return std::clamp(y, above, below); };
  std::vector<Point> kept;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point p = points[i];
    if (i > 0) {
      const Point q = points[i - 1];
      // Where the segment crosses an edge, that point too.
      for (const double edge : {above, below}) {
        if ((q.y - edge) * (p.y - edge) < 0) {
          const double t = (edge - q.y) / (p.y - q.y);
          kept.push_back({q.x + t * (p.x - q.x), edge});
        }
      }
    }
    kept.push_back({p.x, clamped(p.y)});
  }
  return kept;
}

// What the picture shows, sampled along n.
struct Data {
  std::vector<std::uint64_t> curveAt;  // n of H and the float sum, up to the axis' end
  std::vector<double> h;
  std::vector<float> single;
  std::vector<series::RunPoint> run;  // the run's points, up to its end
  std::vector<double> drift;          // s(n) - H(n) at those
};

class Picture {
 public:
  Picture(const Layout& layout, double axisEnd, const Span& sums, const Span& drift)
      : layout_(layout), axisEnd_(axisEnd), sums_(sums), drift_(drift) {}

  const Layout& layout() const { return layout_; }
  const Box& sumPanel() const { return layout_.sums; }
  const Box& driftPanel() const { return layout_.drift; }

  double x(double n) const {
    return sumPanel().left +
           (sumPanel().right - sumPanel().left) * std::log10(n) / std::log10(axisEnd_);
  }
  double ySum(double s) const { return y(sumPanel(), sums_, s); }
  double yDrift(double d) const { return y(driftPanel(), drift_, d); }

  void line(double x1, double y1, double x2, double y2, const std::string& style) {
    body_ += "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" +
             coordinate(x2) + "\" y2=\"" + coordinate(y2) + "\" " + style + "/>\n";
  }
  void text(double x, double y, std::string_view content, const std::string& style = "") {
    body_ += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" " + style + ">" +
             escaped(content) + "</text>\n";
  }
  // A tick's label, its exponent raised (12 px: readable where the picture is
  // drawn at its own size).
  void tick(double x, double y, const Tick& tick, const char* kind, Anchor anchor) {
    body_ += "<text class=\"" + std::string(kind) + "\" x=\"" + coordinate(x) + "\" y=\"" +
             coordinate(y) + "\" " + anchorStyle(anchor) + ">" + tick.text;
    if (!tick.exponent.empty()) {
      body_ += "<tspan dy=\"-6\" font-size=\"12\">" + tick.exponent + "</tspan>";
    }
    body_ += "</text>\n";
  }
  void polyline(const Curve& curve, const std::vector<Point>& points, const char* clip) {
    body_ += std::string("<polyline id=\"") + curve.id + "\" fill=\"none\" " + curve.style +
             " clip-path=\"url(#" + clip + ")\" points=\"";
    for (const Point& p : points) body_ += coordinate(p.x) + "," + coordinate(p.y) + " ";
    body_ += "\"/>\n";
  }
  // A mark, or with no id its sign in the key.
  void mark(Point at, const char* id, const char* colour) {
    body_ += std::string("<circle ") + (id ? std::string("id=\"") + id + "\" " : "") + "cx=\"" +
             coordinate(at.x) + "\" cy=\"" + coordinate(at.y) + "\" r=\"5\" fill=\"" + colour +
             "\"/>\n";
  }
  void rect(const Box& box, const char* id, const char* style) {
    body_ += std::string("<rect id=\"") + id + "\" x=\"" + coordinate(box.left) + "\" y=\"" +
             coordinate(box.top) + "\" width=\"" + coordinate(box.right - box.left) +
             "\" height=\"" + coordinate(box.bottom - box.top) + "\" " + style + "/>\n";
  }

  std::string document(std::string_view title) const {
    char size[96];
    std::snprintf(size, sizeof size, "width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\"",
                  layout_.width, layout_.height, layout_.width, layout_.height);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size +
           " font-family=\"Liberation Sans, DejaVu Sans, Arial, sans-serif\" font-size=\"14\">\n" +
           "<title>" + escaped(title) + "</title>\n" +
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n<defs>" +
           clip("sumPanel", sumPanel()) + clip("driftPanel", driftPanel()) + "</defs>\n" + body_ +
           "</svg>\n";
  }

 private:
  // A panel, outside which its curves are cut.
  static std::string clip(const char* id, const Box& panel) {
    return std::string("<clipPath id=\"") + id + "\"><rect x=\"" + coordinate(panel.left) +
           "\" y=\"" + coordinate(panel.top) + "\" width=\"" +
           coordinate(panel.right - panel.left) + "\" height=\"" +
           coordinate(panel.bottom - panel.top) + "\"/></clipPath>";
  }

  static double y(const Box& panel, const Span& span, double v) {
    return panel.bottom - (panel.bottom - panel.top) * (v - span.low) / (span.high - span.low);
  }

  Layout layout_;
  double axisEnd_;
  Span sums_, drift_;
  std::string body_;
};

constexpr const char* kAxis = "stroke=\"#444\" stroke-width=\"1\"";
constexpr const char* kRule = "stroke=\"#ddd\" stroke-width=\"1\"";

// The n axis' ticks that get a label: all of them at the full width; narrower, from
// the left those clear of the label before.
std::vector<bool> labelledTicks(const Picture& svg, const std::vector<Tick>& ticks) {
  std::vector<bool> labelled;
  double clearFrom = -1e9;
  for (const Tick& tick : ticks) {
    const Box box =
        textBox(svg.x(tick.value), 0, tick.text + tick.exponent, kFontSize, Anchor::Middle);
    const bool clear = !svg.layout().keyBelow || box.left >= clearFrom;
    if (clear) clearFrom = box.right + 4;
    labelled.push_back(clear);
  }
  return labelled;
}

void drawAxes(Picture& svg, double axisEnd, const Span& sums, const Span& drift,
              std::string_view separator) {
  const Box& sumPanel = svg.sumPanel();
  const Box& driftPanel = svg.driftPanel();
  const std::vector<Tick> nTicks = logAxisTicks(axisEnd);
  const std::vector<bool> labelled = labelledTicks(svg, nTicks);
  // Both panels share the n axis.
  for (const Box& panel : {sumPanel, driftPanel}) {
    for (std::size_t i = 0; i < nTicks.size(); ++i) {
      const double px = svg.x(nTicks[i].value);
      svg.line(px, panel.top, px, panel.bottom, kRule);
      if (labelled[i]) svg.tick(px, panel.bottom + 20, nTicks[i], "tick-x", Anchor::Middle);
    }
    svg.line(panel.left, panel.bottom, panel.right, panel.bottom, kAxis);
    svg.line(panel.left, panel.top, panel.left, panel.bottom, kAxis);
    svg.text((panel.left + panel.right) / 2, panel.bottom + 42, "n (logarithmisch)",
             "text-anchor=\"middle\"");
  }
  for (const Tick& tick : linearTicks(sums, separator)) {
    const double py = svg.ySum(tick.value);
    svg.line(sumPanel.left, py, sumPanel.right, py, kRule);
    svg.tick(sumPanel.left - 8, py + 5, tick, "tick-sum", Anchor::End);
  }
  for (const Tick& tick : linearTicks(drift, separator)) {
    const double py = svg.yDrift(tick.value);
    svg.line(driftPanel.left, py, driftPanel.right, py, kRule);
    svg.tick(driftPanel.left - 8, py + 5, tick, "tick-drift", Anchor::End);
  }
  svg.line(driftPanel.left, svg.yDrift(0), driftPanel.right, svg.yDrift(0), kAxis);
  svg.text(driftPanel.left, driftPanel.top - 14, kCurves[kDrift].label, "font-weight=\"bold\"");
}

struct Label {
  double x, y;
  Anchor anchor;
};

// Places around a point, nearest first: the label's end or start near it, then
// further off, up to a few hundred pixels.
std::vector<Label> besidePoint(Point p, std::string_view content) {
  struct Candidate {
    Label label;
    double distance;
  };
  std::vector<Candidate> around;
  for (double dy = -200; dy <= 200; dy += 10) {
    for (double shift = 0; shift <= 600; shift += 30) {
      for (const Anchor anchor : {Anchor::End, Anchor::Start}) {
        const double x = anchor == Anchor::End ? p.x - 10 - shift : p.x + 10 + shift;
        const Label label{x, p.y + dy + 5, anchor};
        const Box b = textBox(label.x, label.y, content, kFontSize, anchor);
        const double dx = std::max({b.left - p.x, 0.0, p.x - b.right});
        const double dyBox = std::max({b.top - p.y, 0.0, p.y - b.bottom});
        around.push_back({label, std::hypot(dx, dyBox)});
      }
    }
  }
  std::stable_sort(around.begin(), around.end(),
                   [](const Candidate& l, const Candidate& r) { return l.distance < r.distance; });
  std::vector<Label> places;
  for (const Candidate& c : around) places.push_back(c.label);
  return places;
}

// Along a horizontal line from right to left, just above or below it.
std::vector<Label> alongLine(double y, const Box& panel) {
  std::vector<Label> along;
  for (const double fraction : {1.0, 0.0, 0.5, 0.25, 0.75}) {
    for (const double dy : {-6.0, 18.0}) {
      const Anchor anchor = fraction >= 0.5 ? Anchor::End : Anchor::Start;
      const double px = panel.left + 6 + fraction * (panel.right - panel.left - 12);
      along.push_back({px, y + dy, anchor});
    }
  }
  return along;
}

// Writes `content` at the first clear place among `places`.
void placeLabel(Picture& svg, FreeSpace& space, const Box& panel, const std::vector<Label>& places,
                std::string_view content, const std::string& style) {
  std::vector<Box> boxes;
  for (const Label& l : places) boxes.push_back(textBox(l.x, l.y, content, kFontSize, l.anchor));
  Label chosen = places[space.take(boxes, panel)];
  svg.text(chosen.x, chosen.y, content, std::string(anchorStyle(chosen.anchor)) + " " + style);
}

// The legend of the upper panel's curves, in a free corner.
void drawLegend(Picture& svg, FreeSpace& space) {
  constexpr double kRow = 22, kPad = 10, kSample = 30;
  double widest = 0;
  for (const CurveName c : kLegend) {
    const Box b = textBox(0, 0, kCurves[c].label, kFontSize, Anchor::Start);
    widest = std::max(widest, b.right - b.left);
  }
  const double w = kSample + 8 + widest + 2 * kPad, h = kRow * std::size(kLegend) + kPad;
  const Box& p = svg.sumPanel();
  std::vector<Box> corners;
  for (const auto& [fx, fy] : {std::pair{1.0, 1.0},
                               {0.0, 0.0},
                               {1.0, 0.0},
                               {0.0, 1.0},
                               {1.0, 0.5},
                               {0.5, 1.0},
                               {0.5, 0.0},
                               {0.0, 0.5}}) {
    const double left = p.left + 8 + fx * (p.right - p.left - 16 - w);
    const double top = p.top + 8 + fy * (p.bottom - p.top - 16 - h);
    corners.push_back({left, top, left + w, top + h});
  }
  const Box box = corners[space.take(corners, p)];
  svg.rect(box, "legend", "fill=\"white\" fill-opacity=\"0.9\" stroke=\"#ccc\"");
  double y = box.top + kPad + 6;
  for (const CurveName c : kLegend) {
    svg.line(box.left + kPad, y, box.left + kPad + kSample, y, kCurves[c].style);
    svg.text(box.left + kPad + kSample + 8, y + 5, kCurves[c].label);
    y += kRow;
  }
}

std::vector<Point> pointsOf(const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<Point> points;
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) points.push_back({x[i], y[i]});
  return points;
}

}  // namespace

std::string plotSvg(std::int32_t a, std::string_view separator) {
  return plotOf(a, separator, kPlotWidth).svg;
}

namespace {

// The table of the values drawn: the run's points, with H and the float sum where
// the curves have a point at the same n.
std::vector<PlotRow> tableOf(const Data& data, std::string_view separator) {
  const auto general = [&](double v) {
    return series::general15(series::Extended::fromDouble(v), separator);
  };
  std::vector<PlotRow> rows;
  std::size_t c = 0;
  for (std::size_t i = 0; i < data.run.size(); ++i) {
    const series::RunPoint& p = data.run[i];
    while (c < data.curveAt.size() && data.curveAt[c] < p.n) ++c;
    const bool curve = c < data.curveAt.size() && data.curveAt[c] == p.n;
    rows.push_back({groupedDigits(std::to_string(p.n)), general(p.s),
                    curve ? general(data.h[c]) : std::string(),
                    curve ? general(data.single[c]) : std::string(), general(data.drift[i])});
  }
  return rows;
}

// Where the run ends: its finish, or n = 2^64 - 1 with the stalled s (and the
// drift at the stall).
struct Ending {
  bool finishes;
  series::RunPoint last;
  double stallDrift;
};

Ending endingOf(std::int32_t a) {
  // The stall (a second run and some exact steps) only where the run never ends.
  const std::optional<series::RunPoint> finish = series::finishOfRun(a);
  if (finish) return {true, *finish, 0};
  const series::RunPoint& st = stall();
  return {false, series::RunPoint{UINT64_MAX, st.s}, st.s - harmonicNumber(st.n)};
}

// The run's points, and H, the float sum and the drift along them.
Data sample(std::int32_t a, const Ending& ending) {
  const std::uint64_t end = ending.last.n;
  std::vector<std::uint64_t> runAt = grid(end);
  if (!ending.finishes) {  // the stall itself, where the drift is largest
    runAt.insert(std::upper_bound(runAt.begin(), runAt.end(), stall().n), stall().n);
    runAt.erase(std::unique(runAt.begin(), runAt.end()), runAt.end());
  }
  Data data;
  // The run stops at its finish; one that never finishes goes on to 2^64 - 1,
  // whose s is the s of the last report point.
  data.run =
      series::pointsOfRun(runAt, ending.finishes ? static_cast<double>(a) : series::kNeverReached);
  if (!ending.finishes && !data.run.empty() && data.run.back().n < end) {
    data.run.push_back(ending.last);
  }
  // A run that ends at once (a <= 2) still gets a decade of n, with H and the float
  // sum drawn on across it.
  data.curveAt = end >= kShortestAxis ? runAt : grid(static_cast<std::uint64_t>(kShortestAxis));
  data.single = floatSums(data.curveAt);
  std::map<std::uint64_t, double> hOf;
  const auto h = [&](std::uint64_t n) {
    const auto [at, added] = hOf.try_emplace(n, 0.0);
    if (added) at->second = harmonicNumber(n);
    return at->second;
  };
  for (const std::uint64_t n : data.curveAt) data.h.push_back(h(n));
  for (const series::RunPoint& p : data.run) data.drift.push_back(p.s - h(p.n));
  return data;
}

double highestSum(const Data& data) {
  return std::max({data.h.back(), static_cast<double>(data.single.back()), data.run.back().s});
}

// The line s = a where it is near the sums; a bound far off would squeeze the
// curves into one edge of the panel.
bool boundShownIn(std::int32_t a, const Data& data) {
  return a >= -kBoundNear && a <= highestSum(data) + kBoundNear;
}

Span sumSpan(std::int32_t a, const Data& data, bool boundShown) {
  const double lowest = boundShown && a < 0 ? a - 1.0 : 0.0;
  const double highest = std::max(boundShown ? static_cast<double>(a) : 0.0, highestSum(data)) + 1;
  return niceSpan(lowest, highest, 10);
}

// The drift up to the stall, where it is largest; after it H runs away, out of
// the panel. A drift of 0 throughout gets a span of a few roundings.
Span driftSpan(const Data& data, bool finishes) {
  double driftLow = 0, driftHigh = 0;
  for (std::size_t i = 0; i < data.run.size(); ++i) {
    if (!finishes && data.run[i].n > stall().n) break;
    driftLow = std::min(driftLow, data.drift[i]);
    driftHigh = std::max(driftHigh, data.drift[i]);
  }
  const double headroom = std::max(0.1 * (driftHigh - driftLow), kRoundings);
  const bool none = driftLow == 0 && driftHigh == 0;  // 0 then in the middle
  return niceSpan(driftLow - (driftLow < 0 || none ? headroom : 0), driftHigh + headroom, 7);
}

// The four curves in the picture's coordinates, by CurveName, each kept in its panel.
std::array<std::vector<Point>, 4> curvesOf(const Picture& svg, const Data& data) {
  std::vector<double> curveX, runX;
  for (const std::uint64_t n : data.curveAt) curveX.push_back(svg.x(static_cast<double>(n)));
  for (const series::RunPoint& p : data.run) runX.push_back(svg.x(static_cast<double>(p.n)));
  std::vector<double> sY, hY, fY, dY;
  for (const series::RunPoint& p : data.run) sY.push_back(svg.ySum(p.s));
  for (const double v : data.h) hY.push_back(svg.ySum(v));
  for (const float v : data.single) fY.push_back(svg.ySum(v));
  for (const double d : data.drift) dY.push_back(svg.yDrift(d));
  const Box& sums = svg.sumPanel();
  return {keptIn(pointsOf(runX, sY), sums), keptIn(pointsOf(curveX, hY), sums),
          keptIn(pointsOf(curveX, fY), sums), keptIn(pointsOf(runX, dY), svg.driftPanel())};
}

// Where the run's end is marked: the finish, or the stall and the drift there.
struct EndMarks {
  Point at;
  Point driftAt;  // at the stall only
};

EndMarks markEnding(Picture& svg, FreeSpace& space, const Ending& ending) {
  const auto markAt = [&](Point p, const char* id, const char* colour) {
    svg.mark(p, id, colour);
    space.addBox({p.x - 5, p.y - 5, p.x + 5, p.y + 5});
  };
  if (ending.finishes) {
    const Point finishAt{svg.x(static_cast<double>(ending.last.n)), svg.ySum(ending.last.s)};
    markAt(finishAt, "finish", "#c0392b");
    return {finishAt, {}};
  }
  const series::RunPoint& st = stall();
  const Point stallAt{svg.x(static_cast<double>(st.n)), svg.ySum(st.s)};
  const Point stallDriftAt{stallAt.x, svg.yDrift(ending.stallDrift)};
  markAt(stallAt, "stall", "#8e44ad");
  markAt(stallDriftAt, "stall-drift", "#8e44ad");
  return {stallAt, stallDriftAt};
}

// The labels of the run's end: the finish's, or the stall's and the drift's there.
struct EndLabel {
  std::string text;
  const char* id;
  const char* colour;  // the mark's
  const char* fill;    // the text's, or null
  bool ofDrift;        // beside the mark in the drift's panel
};

std::vector<EndLabel> endLabelsOf(const Ending& ending, std::string_view separator) {
  if (ending.finishes) {
    return {{"Ende: s > a bei n = " + groupedDigits(std::to_string(ending.last.n)), "finish-label",
             "#c0392b", nullptr, false}};
  }
  const StallText shown = stallText(separator);
  return {{"s w\u00e4chst nicht mehr ab n = " + shown.n + " (s = " + shown.s + ")", "stall-label",
           "#8e44ad", "#8e44ad", false},
          {"Abweichung dort: " + std::string(ending.stallDrift >= 0 ? "+" : "") +
               number(ending.stallDrift, 3, separator),
           "stall-drift-label", "#8e44ad", "#8e44ad", true}};
}

std::string fillOf(const EndLabel& label) {
  return label.fill ? std::string("fill=\"") + label.fill + "\"" : std::string();
}

std::string styleOf(const EndLabel& label) {
  const std::string fill = fillOf(label);
  return std::string("id=\"") + label.id + "\"" + (fill.empty() ? "" : " " + fill);
}

// Beside their marks, where there is room.
void labelEnding(Picture& svg, FreeSpace& space, const std::vector<EndLabel>& labels,
                 const EndMarks& marks) {
  for (const EndLabel& label : labels) {
    const Box& panel = label.ofDrift ? svg.driftPanel() : svg.sumPanel();
    const Point at = label.ofDrift ? marks.driftAt : marks.at;
    placeLabel(svg, space, panel, besidePoint(at, label.text), label.text, styleOf(label));
  }
}

// The key of a narrow picture, below its panels: the legend's curves, then the
// end's marks, each with its text on as many lines as it needs.
constexpr double kKeyLeft = 12, kKeyPad = 10, kKeySample = 30;

double keyTextRoom(double width) { return width - 2 * kKeyLeft - 2 * kKeyPad - kKeySample - 8; }

// `text` in lines of at most `room` pixels, broken at spaces, never inside a number
// (its digit groups stay together).
std::vector<std::string> wrapped(std::string_view text, double room) {
  std::vector<std::string> words;
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t to = text.find(' ', from);
    if (to == std::string_view::npos) to = text.size();
    const std::string_view word = text.substr(from, to - from);
    const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const bool digitGroup = !words.empty() && !words.back().empty() && !word.empty() &&
                            digit(words.back().back()) && digit(word.front());
    if (digitGroup) {
      words.back() += " " + std::string(word);
    } else {
      words.emplace_back(word);
    }
    from = to + 1;
  }
  std::vector<std::string> lines;
  for (const std::string& word : words) {
    const std::string longer = lines.empty() ? word : lines.back() + " " + word;
    const Box box = textBox(0, 0, longer, kFontSize, Anchor::Start);
    if (!lines.empty() && box.right - box.left <= room) {
      lines.back() = longer;
    } else {
      lines.push_back(word);
    }
  }
  return lines;
}

struct KeyEntry {
  const char* line;  // the curve's style, or null for a mark
  const char* dot;   // the mark's colour
  std::vector<std::string> lines;
  std::string style;      // of the first line
  std::string nextStyle;  // of those after it
};

std::vector<KeyEntry> keyOf(const std::vector<EndLabel>& ends, double width) {
  const double room = keyTextRoom(width);
  std::vector<KeyEntry> key;
  for (const CurveName c : kLegend) {
    key.push_back({kCurves[c].style, nullptr, wrapped(kCurves[c].label, room), "", ""});
  }
  for (const EndLabel& end : ends) {
    key.push_back({nullptr, end.colour, wrapped(end.text, room), styleOf(end), fillOf(end)});
  }
  return key;
}

std::size_t linesOf(const std::vector<KeyEntry>& key) {
  std::size_t lines = 0;
  for (const KeyEntry& entry : key) lines += entry.lines.size();
  return lines;
}

void drawKey(Picture& svg, const std::vector<KeyEntry>& key) {
  const Layout& layout = svg.layout();
  const Box box{kKeyLeft, layout.keyTop, layout.width - kKeyLeft,
                layout.keyTop + kKeyRow * static_cast<double>(linesOf(key)) + kKeyPad};
  svg.rect(box, "legend", "fill=\"white\" stroke=\"#ccc\"");
  const double sampleLeft = box.left + kKeyPad, textLeft = sampleLeft + kKeySample + 8;
  double y = box.top + kKeyPad + 6;
  for (const KeyEntry& entry : key) {
    if (entry.line) {
      svg.line(sampleLeft, y, sampleLeft + kKeySample, y, entry.line);
    } else {
      svg.mark({sampleLeft + kKeySample / 2, y}, nullptr, entry.dot);
    }
    for (std::size_t i = 0; i < entry.lines.size(); ++i) {
      svg.text(textLeft, y + 5, entry.lines[i], i == 0 ? entry.style : entry.nextStyle);
      y += kKeyRow;
    }
  }
}

// The title: on one line at the full width, on two in a narrow picture.
void drawTitle(Picture& svg, std::int32_t a, const std::string& title) {
  if (!svg.layout().keyBelow) {
    svg.text(svg.sumPanel().left, 34, title, "font-size=\"20\" font-weight=\"bold\"");
    return;
  }
  const char* style = "font-size=\"16\" font-weight=\"bold\"";
  svg.text(kKeyLeft, 28, "Die gelvante Reihe:", style);
  svg.text(kKeyLeft, 52, "s(n) und H(n) f\u00fcr a = " + std::to_string(a), style);
}

}  // namespace

Plot plotOf(std::int32_t a, std::string_view separator, double width) {
  const Ending ending = endingOf(a);
  const double axisEnd = std::max(static_cast<double>(ending.last.n), kShortestAxis);
  const Data data = sample(a, ending);
  const bool boundShown = boundShownIn(a, data);
  const Span sums = sumSpan(a, data, boundShown);
  const Span drift = driftSpan(data, ending.finishes);
  const std::vector<EndLabel> ends = endLabelsOf(ending, separator);
  const double narrow = std::max(width, kNarrowestPlot);
  const std::vector<KeyEntry> key =
      width < kPlotWidth ? keyOf(ends, narrow) : std::vector<KeyEntry>();
  const Layout layout = width < kPlotWidth ? narrowLayout(narrow, linesOf(key)) : fullLayout();

  Picture svg(layout, axisEnd, sums, drift);
  const Box& sumPanel = svg.sumPanel();
  drawAxes(svg, axisEnd, sums, drift, separator);
  const std::string title = "Die gelvante Reihe: s(n) und H(n) f\u00fcr a = " + std::to_string(a);
  drawTitle(svg, a, title);

  const std::array<std::vector<Point>, 4> lines = curvesOf(svg, data);
  FreeSpace space;
  for (const std::vector<Point>& l : lines) space.addLine(l);
  space.addLine({{svg.driftPanel().left, svg.yDrift(0)}, {svg.driftPanel().right, svg.yDrift(0)}});
  if (boundShown) {
    svg.line(sumPanel.left, svg.ySum(a), sumPanel.right, svg.ySum(a),
             "id=\"bound\" stroke=\"#c0392b\" stroke-width=\"1.5\" stroke-dasharray=\"8 5\"");
    space.addLine({{sumPanel.left, svg.ySum(a)}, {sumPanel.right, svg.ySum(a)}});
  }
  for (const CurveName c : {kFloat, kHarmonic, kSum}) {
    svg.polyline(kCurves[c], lines[c], "sumPanel");
  }
  svg.polyline(kCurves[kDrift], lines[kDrift], "driftPanel");
  // The marks before the labels, so that no label covers one.
  const EndMarks marks = markEnding(svg, space, ending);
  if (boundShown) {
    const std::string boundText = "s = a = " + std::to_string(a);
    placeLabel(svg, space, sumPanel, alongLine(svg.ySum(a), sumPanel), boundText,
               "id=\"bound-label\" fill=\"#c0392b\"");
  }
  if (layout.keyBelow) {
    drawKey(svg, key);
  } else {
    labelEnding(svg, space, ends, marks);
    drawLegend(svg, space);
  }
  return {svg.document(title), tableOf(data, separator)};
}

}  // namespace harmonic
