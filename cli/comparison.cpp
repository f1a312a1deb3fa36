#include "cli/comparison.h"

#include <string>

#include "cli/raw_format.h"
#include "harmonic/meaning.h"
#include "series/extended.h"
#include "series/format.h"

namespace cli {

using harmonic::groupedDigits;
using harmonic::stall;

namespace {
std::string notComputed() {
  return "not computed above a = " + std::to_string(harmonic::kLargestExplained);
}
}  // namespace

std::vector<std::string> comparisonLines(std::int32_t a, std::optional<std::uint64_t> finishingN,
                                         Format format, std::string_view decimalSeparator) {
  const harmonic::Meaning meaning = harmonic::meaningOf(a, finishingN);
  const std::string k = meaning.mathematicalN.value_or("");
  const bool beyond = meaning.beyondStall;
  const std::string diff = meaning.difference.value_or("");
  std::vector<std::string> lines;
  switch (format) {
    case Format::Text:
      lines.push_back("mathematical n: " +
                      (meaning.mathematicalN ? groupedDigits(k) : notComputed()));
      if (meaning.difference) lines.push_back("difference: " + diff + " (mathematical n - n)");
      if (beyond) {
        lines.push_back(
            "this arithmetic never gets there: s stops growing at " +
            series::general15(series::Extended::fromDouble(stall().s), decimalSeparator) +
            " from n = " + groupedDigits(std::to_string(stall().n)));
      }
      break;
    case Format::Csv:
      lines.push_back("mathematical_n," + k);
      if (meaning.difference) lines.push_back("difference," + diff);
      if (beyond) {
        lines.push_back("stall_n," + std::to_string(stall().n));
        lines.push_back("stall_s," + raw17(stall().s));
      }
      break;
    case Format::Json: {
      std::string line = "{\"mathematical_n\":" + (meaning.mathematicalN ? k : "null") +
                         ",\"difference\":" + (meaning.difference ? diff : std::string("null"));
      if (beyond) {
        line += ",\"stall_n\":" + std::to_string(stall().n) + ",\"stall_s\":" + raw17(stall().s);
      }
      lines.push_back(line + "}");
      break;
    }
  }
  return lines;
}

std::vector<std::string> tableLines(std::int32_t from, std::int32_t to, Format format) {
  std::vector<std::string> lines;
  if (format == Format::Text) lines.emplace_back("a\tn\tmathematical n\tdifference");
  if (format == Format::Csv) lines.emplace_back("a,n,mathematical_n,difference");
  for (std::int64_t a = from; a <= to; ++a) {
    const auto bound = static_cast<std::int32_t>(a);
    const std::optional<std::uint64_t> n = harmonic::finishingNFor(bound);
    const harmonic::Meaning meaning = harmonic::meaningOf(bound, n);
    const std::string k = meaning.mathematicalN.value_or("");
    const std::string diff = meaning.difference.value_or("");
    const std::string nText = n ? std::to_string(*n) : "";
    switch (format) {
      case Format::Text:
        lines.push_back(std::to_string(a) + '\t' + (n ? groupedDigits(nText) : "never") + '\t' +
                        (meaning.mathematicalN ? groupedDigits(k) : notComputed()) + '\t' + diff);
        break;
      case Format::Csv:
        lines.push_back(std::to_string(a) + ',' + nText + ',' + k + ',' + diff);
        break;
      case Format::Json:
        lines.push_back("{\"a\":" + std::to_string(a) + ",\"n\":" + (n ? nText : "null") +
                        ",\"mathematical_n\":" + (meaning.mathematicalN ? k : "null") +
                        ",\"difference\":" + (meaning.difference ? diff : "null") + "}");
        break;
    }
  }
  return lines;
}

}  // namespace cli
