#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "series/run/series_run.h"

namespace cli {

struct Options {
  bool quiet = false;
  bool help = false;
  bool version = false;
  std::optional<std::uint64_t> stopAt;  // press "Stop" at the first report with n >= this
  std::uint64_t every = 1;              // print only every this-th report point
  std::string format = "text";          // the output format's name (cli/output_format.h)
  series::Pace pace = series::Pace::FastForward;
  int threads = 0;       // --threads; 0: every core the process may use
  std::string bound;     // the text of the input box
  bool compare = false;  // the mathematical n after the run
  std::optional<std::pair<std::int32_t, std::int32_t>> table;  // --table A1 A2
  std::optional<std::string> plotFile;                         // --plot FILE
};

// Parses argv; throws UsageError on a missing or extra bound, an unknown option, an
// option without its value or with a bad one, an option given twice, or
// an option that means nothing where it stands: a run takes the report options,
// --table only --format, --plot, --help and --version nothing more (and --quiet no
// --every). An argument of '-' and a digit is a bound (-5), not an option.
Options parseOptions(int argc, char** argv);

struct UsageError {
  std::string message;
};

// The most threads --threads takes.
inline constexpr std::uint64_t kMostThreads = 1024;

// The text of --help; its first line is the synopsis a usage error repeats.
extern const char* const kHelpText;

}  // namespace cli
