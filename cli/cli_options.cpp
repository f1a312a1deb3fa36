#include "cli/cli_options.h"

#include <charconv>
#include <cstdint>
#include <string_view>

namespace cli {

const char* const kUsage =
    "usage: reihe-cli [--quiet] [--stop-at N] [--] A\n"
    "Adds 1 + 1/2 + 1/3 + ... until the sum exceeds the whole number A.\n"
    "  --quiet      print only the last report\n"
    "  --stop-at N  stop at the first report whose n is at least N\n"
    "  --           end of options (for a bound such as -5)\n";

namespace {

std::uint64_t parseCount(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
    throw UsageError{"--stop-at needs a whole number, not '" + std::string(text) + "'"};
  }
  return value;
}

}  // namespace

Options parseOptions(int argc, char** argv) {
  Options options;
  bool haveBound = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (!optionsEnded && arg.starts_with("-") && arg.size() > 1) {
      if (arg == "--") {
        optionsEnded = true;
      } else if (arg == "--quiet") {
        options.quiet = true;
      } else if (arg == "--help") {
        options.help = true;
      } else if (arg == "--stop-at") {
        if (i + 1 >= argc) throw UsageError{"--stop-at needs a value"};
        options.stopAt = parseCount(argv[++i]);
      } else {
        throw UsageError{"unknown option " + std::string(arg)};
      }
      continue;
    }
    if (haveBound) throw UsageError{"more than one bound"};
    options.bound = arg;
    haveBound = true;
  }
  if (!haveBound && !options.help) throw UsageError{"no bound given"};
  return options;
}

}  // namespace cli
