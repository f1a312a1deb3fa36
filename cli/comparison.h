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

// The lines of --table: a header (not for json), then one line for each a from
// `from` to `to`: a, this arithmetic's n or "never", the mathematical n and the
// difference.
std::vector<std::string> tableLines(std::int32_t from, std::int32_t to, Format format);

}  // namespace cli
