#include "cli/comparison.h"

#include <string>

#include "cli/raw_format.h"
#include "harmonic/meaning.h"
#include "series/numbers/extended.h"
#include "series/numbers/format.h"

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
      // The difference is that of two n below the stall's: a plain JSON number.
      std::string line =
          "{\"mathematical_n\":" + (meaning.mathematicalN ? jsonBigInteger(k) : "null") +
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

std::optional<std::string> tableHeader(Format format) {
  switch (format) {
    case Format::Text:
      return "a\tn\tmathematical n\tdifference";
    case Format::Csv:
      return "a,n,mathematical_n,difference";
    case Format::Json:
      break;
  }
  return std::nullopt;
}

std::string tableLine(std::int32_t a, Format format) {
  const std::optional<std::uint64_t> n = harmonic::finishingNFor(a);
  const harmonic::Meaning meaning = harmonic::meaningOf(a, n);
  const std::string k = meaning.mathematicalN.value_or("");
  const std::string diff = meaning.difference.value_or("");
  // A finishing n lies below the stall's, far below 2^53: a plain JSON number.
  const std::string nText = n ? std::to_string(*n) : "";
  switch (format) {
    case Format::Text:
      return std::to_string(a) + '\t' + (n ? groupedDigits(nText) : "never") + '\t' +
             (meaning.mathematicalN ? groupedDigits(k) : notComputed()) + '\t' + diff;
    case Format::Csv:
      return std::to_string(a) + ',' + nText + ',' + k + ',' + diff;
    case Format::Json:
      break;
  }
  return "{\"a\":" + std::to_string(a) + ",\"n\":" + (n ? nText : "null") +
         ",\"mathematical_n\":" + (meaning.mathematicalN ? jsonBigInteger(k) : "null") +
         ",\"difference\":" + (meaning.difference ? diff : "null") + "}";
}

}  // namespace cli
