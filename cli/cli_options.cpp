#include "cli/cli_options.h"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "series/errors.h"
#include "series/parse.h"

namespace cli {

const char* const kHelpText =
    "usage: reihe-cli [OPTION]... [--] A\n"
    "Adds 1 + 1/2 + 1/3 + ... until the sum exceeds the whole number A.\n"
    "  --quiet            print only the last report\n"
    "  --stop-at N        stop at the first report whose n is at least N\n"
    "  --every N          print only every N-th report point (the last report always)\n"
    "  --format FORMAT    text (the boxes' texts, the default), csv or json (raw values,\n"
    "                     one JSON object a line), the same in every locale\n"
    "  --step-by-step     add every term literally, as the plain loop does (slow)\n"
    "  --compare          after the run, the mathematical n (the least k with\n"
    "                     1 + 1/2 + ... + 1/k > A) and how far the run's n lies from it\n"
    "  --table A1 A2      for each whole a from A1 to A2 (no bound A): the run's n or\n"
    "                     never, the mathematical n and their difference\n"
    "  --plot FILE        write a picture of s(n) beside the true sum (SVG) for A\n"
    "  -h, --help         print this text\n"
    "  --version          print the version\n"
    "  --                 end of options (a '-' and a digit is a bound anyway: -5)\n"
    "Options with a value also take it as --stop-at=N.\n"
    "Exit status: 0 finished or stopped, 1 the estimate overflowed, 2 the bound is\n"
    "not a 32-bit whole number or a usage error, 3 the run can no longer change,\n"
    "4 the output could not be written.\n";

namespace {

bool startsWithDigit(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

std::uint64_t parseCount(std::string_view option, std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes no sign, so "+5" and "-5" land here as not whole numbers.
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec == std::errc::result_out_of_range && stop == end) {
    throw UsageError{std::string(option) + " " + std::string(text) +
                     " is too large: the largest count is 18446744073709551615 (2^64 - 1)"};
  }
  if (ec != std::errc() || stop != end || text.empty()) {
    throw UsageError{std::string(option) + " needs a whole number, not '" + std::string(text) +
                     "'"};
  }
  return value;
}

std::int32_t parseTableBound(std::string_view text) {
  try {
    return series::parseInt32(text);
  } catch (const series::EConvertError&) {
    throw UsageError{"--table needs two whole numbers, not '" + std::string(text) + "'"};
  }
}

Format parseFormat(std::string_view text) {
  if (text == "text") return Format::Text;
  if (text == "csv") return Format::Csv;
  if (text == "json") return Format::Json;
  throw UsageError{"--format needs text, csv or json, not '" + std::string(text) + "'"};
}

}  // namespace

Options parseOptions(int argc, char** argv) {
  Options options;
  bool haveBound = false;
  bool optionsEnded = false;
  bool haveStopAt = false, haveEvery = false, haveFormat = false, haveTable = false,
       havePlot = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool isOption =
        !optionsEnded && arg.size() > 1 && arg.front() == '-' && !startsWithDigit(arg.substr(1));
    if (!isOption) {
      if (haveBound) throw UsageError{"more than one bound"};
      options.bound = arg;
      haveBound = true;
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // --name=value or --name value for the options that take one.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    const std::string_view name = arg.substr(0, equals);
    const bool inlineValue = equals != std::string_view::npos;
    const auto value = [&]() -> std::string_view {
      if (inlineValue) return arg.substr(equals + 1);
      if (i + 1 >= argc) throw UsageError{std::string(name) + " needs a value"};
      return argv[++i];
    };
    const auto once = [&](bool& seen) {
      if (seen) throw UsageError{std::string(name) + " given twice"};
      seen = true;
    };
    if (name == "--stop-at") {
      once(haveStopAt);
      options.stopAt = parseCount(name, value());
    } else if (name == "--every") {
      once(haveEvery);
      const std::string_view text = value();
      options.every = parseCount(name, text);
      if (options.every == 0) {
        throw UsageError{"--every needs a whole number of at least 1, not '" + std::string(text) +
                         "'"};
      }
    } else if (name == "--format") {
      once(haveFormat);
      options.format = parseFormat(value());
    } else if (name == "--plot") {
      once(havePlot);
      options.plotFile = std::string(value());
      if (options.plotFile->empty()) throw UsageError{"--plot needs a file name"};
    } else if (name == "--table" && !inlineValue) {
      once(haveTable);
      if (i + 2 >= argc) throw UsageError{"--table needs two bounds: --table A1 A2"};
      const std::int32_t from = parseTableBound(argv[++i]);
      const std::int32_t to = parseTableBound(argv[++i]);
      if (from > to) throw UsageError{"--table needs A1 <= A2"};
      options.table = std::pair{from, to};
    } else if (inlineValue) {
      throw UsageError{std::string(name) + " takes no value"};
    } else if (arg == "--compare") {
      options.compare = true;
    } else if (arg == "--quiet") {
      options.quiet = true;
    } else if (arg == "--step-by-step") {
      options.pace = series::Pace::StepByStep;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      throw UsageError{"unknown option " + std::string(arg)};
    }
  }
  if (options.table && haveBound) throw UsageError{"--table takes its bounds, no other"};
  if (!haveBound && !options.help && !options.version && !options.table) {
    throw UsageError{"no bound given"};
  }
  return options;
}

}  // namespace cli
