// The mathematics of reihe-cli, from harmonic/.
#include "cli/mathematics.h"

#include "harmonic/meaning.h"
#include "harmonic/plot_svg.h"

namespace cli::mathematics {

std::optional<std::string> missing() { return std::nullopt; }

std::optional<std::uint64_t> finishingNFor(std::int32_t a) { return harmonic::finishingNFor(a); }

Comparison compare(std::int32_t a, std::optional<std::uint64_t> runN,
                   std::string_view decimalSeparator) {
  const harmonic::Meaning meaning = harmonic::meaningOf(a, runN);
  Comparison c{
      a, runN, meaning.mathematicalN, harmonic::kLargestExplained, meaning.difference, std::nullopt,
      {}};
  if (runN) c.shown.runN = harmonic::groupedDigits(std::to_string(*runN));
  if (meaning.mathematicalN)
    c.shown.mathematicalN = harmonic::groupedDigits(*meaning.mathematicalN);
  if (meaning.beyondStall) {
    c.stall = harmonic::stall();
    const harmonic::StallText stall = harmonic::stallText(decimalSeparator);
    c.shown.stallN = stall.n;
    c.shown.stallS = stall.s;
  }
  return c;
}

std::string plotSvg(std::int32_t a, std::string_view decimalSeparator) {
  return harmonic::plotSvg(a, decimalSeparator);
}

}  // namespace cli::mathematics
