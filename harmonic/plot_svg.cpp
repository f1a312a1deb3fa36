#include "harmonic/plot_svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "harmonic/harmonic_number.h"
#include "harmonic/meaning.h"
#include "series/extended.h"
#include "series/format.h"
#include "series/report_points.h"
#include "series/sampled_run.h"

namespace harmonic {
namespace {

namespace rp = series::report_points;

constexpr double kWidth = 960, kHeight = 760;
constexpr double kLeft = 80, kRight = 30;
constexpr double kSumTop = 70, kSumBottom = 430;       // the upper panel: the sums
constexpr double kDriftTop = 520, kDriftBottom = 700;  // the lower one: the drift
constexpr double kStepsPerDecade = 20;                 // samples on the logarithmic axis
constexpr std::uint64_t kExactBelow = 10'000'000;      // below: any n; above: report points

struct Sample {
  std::uint64_t n;
  double s;       // this arithmetic
  double h;       // H(n)
  double single;  // the float sum
};

// The n of the picture: a logarithmic grid from 1 to `end`, report points from
// 10^7 on (the run shows them at no cost), and `end` itself.
std::vector<std::uint64_t> grid(std::uint64_t end) {
  std::vector<std::uint64_t> at;
  const double decades = std::log10(static_cast<double>(end));
  for (double x = 0; x < decades; x += 1 / kStepsPerDecade) {
    auto n = static_cast<std::uint64_t>(std::pow(10.0, x));
    if (n >= kExactBelow) n = rp::point(rp::countUpTo(n));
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

class Svg {
 public:
  Svg(double decades, double sumTop, double driftLow, double driftHigh)
      : decades_(decades), sumTop_(sumTop), driftLow_(driftLow), driftHigh_(driftHigh) {}

  double x(std::uint64_t n) const {
    return kLeft + (kWidth - kLeft - kRight) * std::log10(static_cast<double>(n)) / decades_;
  }
  double ySum(double s) const { return kSumBottom - (kSumBottom - kSumTop) * s / sumTop_; }
  double yDrift(double d) const {
    return kDriftBottom - (kDriftBottom - kDriftTop) * (d - driftLow_) / (driftHigh_ - driftLow_);
  }

  void line(double x1, double y1, double x2, double y2, const char* style) {
    body_ += "<line x1=\"" + coordinate(x1) + "\" y1=\"" + coordinate(y1) + "\" x2=\"" +
             coordinate(x2) + "\" y2=\"" + coordinate(y2) + "\" " + style + "/>\n";
  }
  void text(double x, double y, std::string_view content, const char* style = "") {
    body_ += "<text x=\"" + coordinate(x) + "\" y=\"" + coordinate(y) + "\" " + style + ">" +
             escaped(content) + "</text>\n";
  }
  void polyline(const std::vector<std::pair<double, double>>& points, const char* id,
                const char* style) {
    body_ += std::string("<polyline id=\"") + id + "\" fill=\"none\" " + style + " points=\"";
    for (const auto& [px, py] : points) body_ += coordinate(px) + "," + coordinate(py) + " ";
    body_ += "\"/>\n";
  }
  void mark(double x, double y, const char* id, const char* colour) {
    body_ += std::string("<circle id=\"") + id + "\" cx=\"" + coordinate(x) + "\" cy=\"" +
             coordinate(y) + "\" r=\"5\" fill=\"" + colour + "\"/>\n";
  }
  void raw(const std::string& element) { body_ += element; }

  std::string document(std::string_view title) const {
    char size[96];
    std::snprintf(size, sizeof size, "width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\"",
                  kWidth, kHeight, kWidth, kHeight);
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
           "<svg xmlns=\"http://www.w3.org/2000/svg\" " + size +
           " font-family=\"Liberation Sans, DejaVu Sans, Arial, sans-serif\" font-size=\"14\">\n" +
           "<title>" + escaped(title) + "</title>\n" +
           "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n" + clip() + body_ + "</svg>\n";
  }

 private:
  // The drift panel, outside which its line is cut.
  static std::string clip() {
    char rect[160];
    std::snprintf(rect, sizeof rect,
                  "<clipPath id=\"driftPanel\"><rect x=\"%.0f\" y=\"%.0f\" width=\"%.0f\" "
                  "height=\"%.0f\"/></clipPath>\n",
                  kLeft, kDriftTop, kWidth - kLeft - kRight, kDriftBottom - kDriftTop);
    return std::string("<defs>") + rect + "</defs>\n";
  }

  static std::string coordinate(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
  }

  double decades_, sumTop_, driftLow_, driftHigh_;
  std::string body_;
};

// The decades along both panels, 10^0 ... 10^k.
void drawAxes(Svg& svg, double decades, double sumTop, double driftLow, double driftHigh,
              std::string_view separator) {
  const char* axis = "stroke=\"#444\" stroke-width=\"1\"";
  const char* rule = "stroke=\"#ddd\" stroke-width=\"1\"";
  // Both panels share the n axis: a rule and a label at every power of ten.
  for (const auto& [top, bottom] : {std::pair{kSumTop, kSumBottom}, {kDriftTop, kDriftBottom}}) {
    for (int k = 0; k <= static_cast<int>(decades); ++k) {
      const double px = svg.x(static_cast<std::uint64_t>(std::pow(10.0, k)));
      svg.line(px, top, px, bottom, rule);
      svg.raw("<text x=\"" + number(px, 1, ".") + "\" y=\"" + number(bottom + 20, 1, ".") +
              "\" text-anchor=\"middle\">10<tspan dy=\"-6\" font-size=\"10\">" + std::to_string(k) +
              "</tspan></text>\n");
    }
    svg.line(kLeft, bottom, kWidth - kRight, bottom, axis);
    svg.line(kLeft, top, kLeft, bottom, axis);
    svg.text(kWidth / 2, bottom + 42, "n (logarithmisch)", "text-anchor=\"middle\"");
  }
  for (double s = 0; s <= sumTop + 1e-9; s += 5) {
    svg.line(kLeft, svg.ySum(s), kWidth - kRight, svg.ySum(s), rule);
    svg.text(kLeft - 8, svg.ySum(s) + 5, number(s, 0, separator), "text-anchor=\"end\"");
  }
  const double step = (driftHigh - driftLow) / 4;
  // Enough decimals to tell the ticks apart, however small the drift.
  const int decimals = std::max(3, 1 - static_cast<int>(std::floor(std::log10(step))));
  for (int i = 0; i <= 4; ++i) {
    const double d = driftLow + i * step;
    svg.line(kLeft, svg.yDrift(d), kWidth - kRight, svg.yDrift(d), rule);
    svg.text(kLeft - 8, svg.yDrift(d) + 5, number(d, decimals, separator), "text-anchor=\"end\"");
  }
  svg.line(kLeft, svg.yDrift(0), kWidth - kRight, svg.yDrift(0), axis);
  svg.text(kLeft, kDriftTop - 14, "Abweichung s(n) \u2212 H(n)", "font-weight=\"bold\"");
}

}  // namespace

std::string plotSvg(std::int32_t a, std::string_view separator) {
  // The stall (a second run and some exact steps) only where the run never ends.
  const std::optional<series::RunPoint> finish = series::finishOfRun(a);
  const bool finishes = finish.has_value();
  // Where the picture ends: the finish, or n = 2^64 - 1 with the stalled s.
  const series::RunPoint last = finishes ? *finish : series::RunPoint{UINT64_MAX, stall().s};
  const std::uint64_t end = last.n;
  std::vector<std::uint64_t> at = grid(end);
  if (!finishes) {  // the stall itself, where the drift is largest
    at.insert(std::upper_bound(at.begin(), at.end(), stall().n), stall().n);
    at.erase(std::unique(at.begin(), at.end()), at.end());
  }
  // The run stops at its finish; one that never finishes goes on to 2^64 - 1,
  // whose s is the s of the last report point.
  std::vector<series::RunPoint> points =
      series::pointsOfRun(at, finishes ? static_cast<double>(a) : series::kNeverReached);
  if (!finishes && !points.empty() && points.back().n < end) points.push_back(last);
  const std::vector<float> singles = floatSums(at);
  std::vector<Sample> samples;
  for (std::size_t i = 0; i < points.size(); ++i) {
    samples.push_back({points[i].n, points[i].s, harmonicNumber(points[i].n),
                       singles[std::min(i, singles.size() - 1)]});
  }

  const double decades = std::log10(static_cast<double>(end));
  // The line s = a where it is near the sums; a bound far above them would
  // squeeze the curves into the bottom of the panel.
  const bool boundNear = a <= samples.back().h + 10;
  const double highest =
      std::max({boundNear ? static_cast<double>(a) : 0.0, samples.back().h, samples.back().s});
  const double sumTop = std::max(5.0, std::ceil((highest + 1) / 5) * 5);
  // The drift while both sums grow; past the stall H runs away, out of the panel.
  double driftLow = 0, driftHigh = 0;
  for (const Sample& p : samples) {
    if (!finishes && p.n > stall().n) break;
    driftLow = std::min(driftLow, p.s - p.h);
    driftHigh = std::max(driftHigh, p.s - p.h);
  }
  driftHigh = std::max(driftHigh * 1.15, 1e-3);
  driftLow = std::min(driftLow * 1.15, -driftHigh * 0.05);

  Svg svg(decades, sumTop, driftLow, driftHigh);
  drawAxes(svg, decades, sumTop, driftLow, driftHigh, separator);
  const std::string title = "Die gelvante Reihe: s(n) und H(n) f\u00fcr a = " + std::to_string(a);
  svg.text(kLeft, 34, title, "font-size=\"20\" font-weight=\"bold\"");

  std::vector<std::pair<double, double>> sLine, hLine, fLine, drift;
  for (const Sample& p : samples) {
    sLine.emplace_back(svg.x(p.n), svg.ySum(p.s));
    hLine.emplace_back(svg.x(p.n), svg.ySum(p.h));
    fLine.emplace_back(svg.x(p.n), svg.ySum(p.single));
    drift.emplace_back(svg.x(p.n), svg.yDrift(p.s - p.h));
  }
  if (a > 0 && boundNear) {
    svg.line(kLeft, svg.ySum(a), kWidth - kRight, svg.ySum(a),
             "id=\"bound\" stroke=\"#c0392b\" stroke-width=\"1.5\" stroke-dasharray=\"8 5\"");
    svg.text(kWidth - kRight - 6, svg.ySum(a) - 6, "s = a = " + std::to_string(a),
             "text-anchor=\"end\" fill=\"#c0392b\"");
  }
  svg.polyline(fLine, "float", "stroke=\"#e67e22\" stroke-width=\"2\"");
  svg.polyline(hLine, "harmonic", "stroke=\"#000\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  svg.polyline(sLine, "sum", "stroke=\"#1f5fbf\" stroke-width=\"2.5\"");
  svg.polyline(drift, "drift",
               "stroke=\"#1f5fbf\" stroke-width=\"2\" clip-path=\"url(#driftPanel)\"");

  // The legend, in the upper panel's lower right, below the curves.
  const double lx = kWidth - kRight - 340, ly = kSumBottom - 78;
  svg.line(lx, ly, lx + 30, ly, "stroke=\"#1f5fbf\" stroke-width=\"2.5\"");
  svg.text(lx + 38, ly + 5, "s(n): die Summe in double-Arithmetik");
  svg.line(lx, ly + 22, lx + 30, ly + 22,
           "stroke=\"#000\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  svg.text(lx + 38, ly + 27, "H(n) = 1 + 1/2 + ... + 1/n, genau");
  svg.line(lx, ly + 44, lx + 30, ly + 44, "stroke=\"#e67e22\" stroke-width=\"2\"");
  svg.text(lx + 38, ly + 49, "dieselbe Summe in float");

  const std::string sep(separator);
  if (finishes) {
    svg.mark(svg.x(last.n), svg.ySum(last.s), "finish", "#c0392b");
    svg.text(svg.x(last.n) - 8, svg.ySum(last.s) + 24,
             "Ende: s > a bei n = " + groupedDigits(std::to_string(last.n)), "text-anchor=\"end\"");
  } else {
    const series::RunPoint& st = stall();
    const double drift = st.s - harmonicNumber(st.n);
    svg.mark(svg.x(st.n), svg.ySum(st.s), "stall", "#8e44ad");
    svg.text(svg.x(st.n) - 8, svg.ySum(st.s) + 24,
             "s w\u00e4chst nicht mehr ab n = " + groupedDigits(std::to_string(st.n)) +
                 " (s = " + series::general15(series::Extended::fromDouble(st.s), sep) + ")",
             "text-anchor=\"end\" fill=\"#8e44ad\"");
    svg.mark(svg.x(st.n), svg.yDrift(drift), "stall-drift", "#8e44ad");
    svg.text(svg.x(st.n) - 8, svg.yDrift(drift) - 10,
             "Abweichung dort: " + (drift >= 0 ? std::string("+") : std::string()) +
                 number(drift, 3, sep),
             "text-anchor=\"end\" fill=\"#8e44ad\"");
  }
  return svg.document(title);
}

}  // namespace harmonic
