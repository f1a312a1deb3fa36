#pragma once
// What the numbers mean: the run's n beside the mathematical one, the least k with
// 1 + 1/2 + ... + 1/k > a (--compare, --table).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"

namespace cli {

// The lines --compare prints after the run for a: the mathematical n, its
// difference to the run's finishing n (none where the run did not finish), and,
// where a lies beyond the stall, where s stops growing.
std::vector<std::string> comparisonLines(std::int32_t a, std::optional<std::uint64_t> finishingN,
                                         Format format, std::string_view decimalSeparator);

// --table, a line at a time: the header (none for json), and the line for a: a,
// this arithmetic's n or "never", the mathematical n and the difference.
std::optional<std::string> tableHeader(Format format);
std::string tableLine(std::int32_t a, Format format);

}  // namespace cli
