#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace cli {

struct Options {
  bool quiet = false;
  bool help = false;
  std::optional<std::uint64_t> stopAt;  // press "Stop" at the first report with n >= this
  std::string bound;                  // the text of the input box
};

// Parses argv; throws UsageError on a missing or extra bound or an unknown option.
Options parseOptions(int argc, char** argv);

struct UsageError {
  std::string message;
};

extern const char* const kUsage;

}  // namespace cli
