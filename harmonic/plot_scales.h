#pragma once
// The picture's axes: the ranges they span and where their ticks go.

#include <string>
#include <string_view>
#include <vector>

namespace harmonic {

// A tick and its label: `text`, then `exponent` raised (10 and 6 for 10^6).
struct Tick {
  double value;
  std::string text;
  std::string exponent;
};

// The ticks of the logarithmic n axis from 1 to `end` (at least 10): 1, 2 and 5 × 10^k
// over up to three decades, the powers of ten beyond. Three at least.
std::vector<Tick> logAxisTicks(double end);

// A linear range out to whole steps of 1, 2 or 5 × 10^k, at most `parts` of them.
struct Span {
  double low, high, step;
};
// The span of low ... high (low < high).
Span niceSpan(double low, double high, int parts);

// A tick at every step of the span, 0 among them where the span holds it; the labels
// with the step's decimals and `separator`, or, for steps below 10^-3, as multiples
// of one power of ten (1,5·10^-10).
std::vector<Tick> linearTicks(const Span& span, std::string_view separator);

}  // namespace harmonic
