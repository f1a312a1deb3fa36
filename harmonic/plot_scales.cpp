#include "harmonic/plot_scales.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace harmonic {
namespace {

constexpr const char* kMinus = "\u2212";
constexpr int kSmallestPlainDecade = -3;  // 0.001 written out; below, a power of ten

std::string wholeNumber(double v) { return std::to_string(static_cast<long long>(v)); }

int decadeOf(double v) { return static_cast<int>(std::floor(std::log10(v) + 1e-9)); }

// v with `decimals` decimals, `separator` for the point and a minus sign below 0.
std::string decimal(double v, int decimals, std::string_view separator) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(v));
  std::string out = v < 0 ? kMinus : "";
  for (const char* c = text; *c; ++c) {
    if (*c == '.') {
      out.append(separator);
    } else {
      out += *c;
    }
  }
  return out;
}

}  // namespace

std::vector<Tick> logAxisTicks(double end) {
  std::vector<Tick> ticks;
  const int decades = decadeOf(end);
  if (decades <= 3) {
    for (int k = 0; k <= decades; ++k) {
      for (const double m : {1.0, 2.0, 5.0}) {
        const double v = m * std::pow(10.0, k);
        if (v <= end * (1 + 1e-12)) ticks.push_back({v, wholeNumber(v), ""});
      }
    }
    return ticks;
  }
  for (int k = 0; k <= decades; ++k) ticks.push_back({std::pow(10.0, k), "10", std::to_string(k)});
  return ticks;
}

Span niceSpan(double low, double high, int parts) {
  double power = std::pow(10.0, std::floor(std::log10((high - low) / parts)));
  for (;; power *= 10) {
    for (const double m : {1.0, 2.0, 5.0}) {
      const double step = m * power;
      const double from = std::floor(low / step + 1e-9) * step;
      const double to = std::ceil(high / step - 1e-9) * step;
      if ((to - from) / step <= parts + 1e-9) return {from, to, step};
    }
  }
}

std::vector<Tick> linearTicks(const Span& span, std::string_view separator) {
  const int stepDecade = decadeOf(span.step);
  const bool plain = stepDecade >= kSmallestPlainDecade;
  // Below 10^-3 the labels share the power of ten of the largest tick.
  const double largest = std::max(std::fabs(span.low), std::fabs(span.high));
  const int shared = plain ? 0 : decadeOf(largest);
  const double unit = std::pow(10.0, shared);
  // The decimals of the step, in units of the shared power: 0.5, 5, 0.05, ...
  const int decimals = std::max(0, shared - stepDecade);
  std::vector<Tick> ticks;
  const long long count = std::llround((span.high - span.low) / span.step);
  for (long long i = 0; i <= count; ++i) {
    // From whole steps, so that 0 is 0 and not a rounding away from it.
    const long long steps = std::llround(span.low / span.step) + i;
    const double v = static_cast<double>(steps) * span.step;
    if (steps == 0) {
      ticks.push_back({0, "0", ""});
    } else if (plain) {
      ticks.push_back({v, decimal(v, decimals, separator), ""});
    } else {
      ticks.push_back({v, decimal(v / unit, decimals, separator) + "\u00b710",
                       shared < 0 ? kMinus + std::to_string(-shared) : std::to_string(shared)});
    }
  }
  return ticks;
}

}  // namespace harmonic
