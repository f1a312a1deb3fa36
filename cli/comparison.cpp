#include "cli/comparison.h"

#include <string>

#include "cli/raw_format.h"
#include "harmonic/harmonic_number.h"
#include "series/extended.h"
#include "series/format.h"
#include "series/sampled_run.h"

namespace cli {
namespace {

// The mathematical n minus the run's, both below 2^64 where the run finishes.
std::string difference(const std::string& mathematical, std::uint64_t n) {
  const std::uint64_t k = std::stoull(mathematical);
  if (k >= n) return std::to_string(k - n);
  std::string negative = "-";
  negative += std::to_string(n - k);
  return negative;
}

// This arithmetic's finishing n for a; none beyond the stall, where s never gets.
std::optional<std::uint64_t> finishingNFor(std::int32_t a) {
  if (a >= stall().s) return std::nullopt;
  const auto finish = series::finishOfRun(a);
  if (!finish) return std::nullopt;
  return finish->n;
}

}  // namespace

std::string groupedDigits(std::string_view digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
    grouped += digits[i];
  }
  return grouped;
}

const series::RunPoint& stall() {
  static const series::RunPoint point = series::stallOfRun();
  return point;
}

std::vector<std::string> comparisonLines(std::int32_t a, std::optional<std::uint64_t> finishingN,
                                         Format format, std::string_view decimalSeparator) {
  const std::string k = harmonic::leastKAbove(a);
  const bool beyond = a >= stall().s;
  const std::string diff = finishingN ? difference(k, *finishingN) : "";
  std::vector<std::string> lines;
  switch (format) {
    case Format::Text:
      lines.push_back("mathematical n: " + groupedDigits(k));
      if (finishingN) lines.push_back("difference: " + diff + " (mathematical n - n)");
      if (beyond) {
        lines.push_back(
            "this arithmetic never gets there: s stops growing at " +
            series::general15(series::Extended::fromDouble(stall().s), decimalSeparator) +
            " from n = " + groupedDigits(std::to_string(stall().n)));
      }
      break;
    case Format::Csv:
      lines.push_back("mathematical_n," + k);
      if (finishingN) lines.push_back("difference," + diff);
      if (beyond) {
        lines.push_back("stall_n," + std::to_string(stall().n));
        lines.push_back("stall_s," + raw17(stall().s));
      }
      break;
    case Format::Json: {
      std::string line = "{\"mathematical_n\":" + k +
                         ",\"difference\":" + (finishingN ? diff : std::string("null"));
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
    const std::string k = harmonic::leastKAbove(bound);
    const std::optional<std::uint64_t> n = finishingNFor(bound);
    const std::string diff = n ? difference(k, *n) : "";
    const std::string nText = n ? std::to_string(*n) : "";
    switch (format) {
      case Format::Text:
        lines.push_back(std::to_string(a) + '\t' + (n ? groupedDigits(nText) : "never") + '\t' +
                        groupedDigits(k) + '\t' + diff);
        break;
      case Format::Csv:
        lines.push_back(std::to_string(a) + ',' + nText + ',' + k + ',' + diff);
        break;
      case Format::Json:
        lines.push_back("{\"a\":" + std::to_string(a) + ",\"n\":" + (n ? nText : "null") +
                        ",\"mathematical_n\":" + k + ",\"difference\":" + (n ? diff : "null") +
                        "}");
        break;
    }
  }
  return lines;
}

}  // namespace cli
