#include "cli/cli_options.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/output_format.h"
#include "series/numbers/parse.h"

namespace cli {

const char* const kHelpText =
    "usage: reihe-cli [OPTION]... [--] A\n"
    "Adds 1 + 1/2 + 1/3 + ... until the sum exceeds the whole number A.\n"
    "  --quiet            print only the last report\n"
    "  --stop-at N        stop at the first report whose n is at least N\n"
    "  --every N          print only every N-th report point (the last report always)\n"
    "  --format FORMAT    text (the boxes' texts, the default), csv or json (raw values,\n"
    "                     one JSON object a line), the same in every locale\n"
    "  --step-by-step     add every term, one after another, as the window does\n"
    "  --threads N        share the work among N threads (default: every core this\n"
    "                     process may use); the output is the same for any N\n"
    "  --compare          after the run, the mathematical n (the least k with\n"
    "                     1 + 1/2 + ... + 1/k > A) and how far the run's n lies from it\n"
    "  --table A1 A2      for each whole a from A1 to A2 (no bound A): the run's n or\n"
    "                     never, the mathematical n and their difference\n"
    "  --plot FILE        write a picture of s(n) beside the true sum (SVG) for A\n"
    "  -h, --help         print this text\n"
    "  --version          print the version\n"
    "  --                 end of options (a '-' and a digit is a bound anyway: -5)\n"
    "Each option at most once; options with a value also take it as --stop-at=N.\n"
    "Exit status: 0 finished or stopped, 1 the estimate overflowed, 2 the bound is\n"
    "not a 32-bit whole number or a usage error, 3 the run can no longer change,\n"
    "4 the output could not be written, 5 out of memory.\n"
    "The whole reference: man reihe-cli\n";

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

std::uint64_t parseAtLeastOne(std::string_view option, std::string_view text) {
  const std::uint64_t value = parseCount(option, text);
  if (value == 0) {
    throw UsageError{std::string(option) + " needs a whole number of at least 1, not '" +
                     std::string(text) + "'"};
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

std::string parseFormat(std::string_view text) {
  const std::vector<std::string_view>& names = formatNames();
  if (std::find(names.begin(), names.end(), text) != names.end()) return std::string(text);
  // "text, csv or json"
  std::string choice;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) choice += i + 1 == names.size() ? " or " : ", ";
    choice += names[i];
  }
  throw UsageError{"--format needs " + choice + ", not '" + std::string(text) + "'"};
}

// The option a name stands for: -h is --help.
std::string_view optionNamed(std::string_view name) { return name == "-h" ? "--help" : name; }

// What a command line asks for: a run, unless one of these options comes first.
// Each takes only the options that mean something to it.
struct Mode {
  std::string_view option;  // the option that chose it; empty for a run
  std::vector<std::string_view> accepted;
  bool takesBound;
};

const Mode kRun{
    "",
    {"--quiet", "--stop-at", "--every", "--format", "--step-by-step", "--threads", "--compare"},
    true};
const Mode kModes[] = {
    {"--table", {"--format"}, false},
    {"--plot", {}, true},
    {"--help", {}, false},
    {"-h", {}, false},
    {"--version", {}, false},
};

const Mode& modeOf(const std::vector<std::string_view>& given) {
  for (const std::string_view name : given) {
    for (const Mode& mode : kModes) {
      if (name == mode.option) return mode;
    }
  }
  return kRun;
}

// Throws UsageError for the first option given that the mode has no use for.
void checkOptionsOfMode(const std::vector<std::string_view>& given, bool haveBound) {
  const Mode& mode = modeOf(given);
  for (const std::string_view name : given) {
    if (name == mode.option) continue;
    if (std::find(mode.accepted.begin(), mode.accepted.end(), name) == mode.accepted.end()) {
      throw UsageError{std::string(name) + " has no meaning with " + std::string(mode.option)};
    }
  }
  if (mode.option.empty()) {
    // --quiet prints one report, of which --every would choose.
    const bool quiet = std::find(given.begin(), given.end(), "--quiet") != given.end();
    if (quiet && std::find(given.begin(), given.end(), "--every") != given.end()) {
      throw UsageError{"--every has no meaning with --quiet"};
    }
  }
  if (!mode.takesBound && haveBound) {
    throw UsageError{mode.option == "--table" ? std::string("--table takes its bounds, no other")
                                              : std::string(mode.option) + " takes no bound"};
  }
  if (mode.takesBound && !haveBound) throw UsageError{"no bound given"};
}

// The command line, read an argument at a time.
class ArgumentReader {
 public:
  ArgumentReader(int argc, char** argv) : argc_(argc), argv_(argv) {}

  Options read() {
    for (i_ = 1; i_ < argc_; ++i_) readArgument(argv_[i_]);
    checkOptionsOfMode(given_, haveBound_);
    return options_;
  }

 private:
  bool isOption(std::string_view arg) const {
    return !optionsEnded_ && arg.size() > 1 && arg.front() == '-' &&
           !startsWithDigit(arg.substr(1));
  }

  void readArgument(std::string_view arg) {
    if (!isOption(arg)) {
      if (haveBound_) throw UsageError{"more than one bound"};
      options_.bound = arg;
      haveBound_ = true;
      return;
    }
    if (arg == "--") {
      optionsEnded_ = true;
      return;
    }
    // --name=value or --name value for the options that take one.
    const std::size_t equals = arg.starts_with("--") ? arg.find('=') : std::string_view::npos;
    name_ = arg.substr(0, equals);
    inlineValue_ = equals != std::string_view::npos;
    value_ = inlineValue_ ? arg.substr(equals + 1) : std::string_view();
    if (!readOptionWithValue()) readFlag(arg);
    refuseRepeat();
    given_.push_back(name_);
  }

  // Every option may be given once: a second one is a usage error, also where it
  // would change nothing (--quiet --quiet) or is the other spelling (-h --help).
  void refuseRepeat() const {
    const auto same = [this](std::string_view earlier) {
      return optionNamed(earlier) == optionNamed(name_);
    };
    if (std::any_of(given_.begin(), given_.end(), same)) {
      throw UsageError{std::string(name_) + " given twice"};
    }
  }

  // The option's value: after its '=', else the next argument.
  std::string_view value() {
    if (inlineValue_) return value_;
    if (i_ + 1 >= argc_) throw UsageError{std::string(name_) + " needs a value"};
    return argv_[++i_];
  }

  // False where the option takes no value.
  bool readOptionWithValue() {
    if (name_ == "--stop-at") {
      options_.stopAt = parseCount(name_, value());
    } else if (name_ == "--every") {
      options_.every = parseAtLeastOne(name_, value());
    } else if (name_ == "--threads") {
      readThreads();
    } else if (name_ == "--format") {
      options_.format = parseFormat(value());
    } else if (name_ == "--plot") {
      readPlot();
    } else if (name_ == "--table" && !inlineValue_) {
      readTable();
    } else {
      return false;
    }
    return true;
  }

  void readThreads() {
    const std::string_view text = value();
    const std::uint64_t threads = parseAtLeastOne(name_, text);
    if (threads > kMostThreads) {
      throw UsageError{"--threads " + std::string(text) + " is too many: at most " +
                       std::to_string(kMostThreads)};
    }
    options_.threads = static_cast<int>(threads);
  }

  void readPlot() {
    // An option in its place is a forgotten name (write ./--quiet for that file).
    if (!inlineValue_ && i_ + 1 < argc_ && isOption(argv_[i_ + 1])) {
      throw UsageError{"--plot needs a file name, not the option " + std::string(argv_[i_ + 1])};
    }
    options_.plotFile = std::string(value());
    if (options_.plotFile->empty()) throw UsageError{"--plot needs a file name"};
  }

  void readTable() {
    if (i_ + 2 >= argc_) throw UsageError{"--table needs two bounds: --table A1 A2"};
    const std::int32_t from = parseTableBound(argv_[++i_]);
    const std::int32_t to = parseTableBound(argv_[++i_]);
    if (from > to) throw UsageError{"--table needs A1 <= A2"};
    options_.table = std::pair{from, to};
  }

  void readFlag(std::string_view arg) {
    if (inlineValue_) throw UsageError{std::string(name_) + " takes no value"};
    if (arg == "--compare") {
      options_.compare = true;
    } else if (arg == "--quiet") {
      options_.quiet = true;
    } else if (arg == "--step-by-step") {
      options_.pace = series::Pace::StepByStep;
    } else if (arg == "--help" || arg == "-h") {
      options_.help = true;
    } else if (arg == "--version") {
      options_.version = true;
    } else {
      throw UsageError{"unknown option " + std::string(arg)};
    }
  }

  int argc_;
  char** argv_;
  int i_ = 1;
  Options options_;
  bool haveBound_ = false;
  bool optionsEnded_ = false;
  std::vector<std::string_view> given_;  // the options' names, as they came
  // The option being read.
  std::string_view name_;
  bool inlineValue_ = false;
  std::string_view value_;
};

}  // namespace

Options parseOptions(int argc, char** argv) { return ArgumentReader(argc, argv).read(); }

}  // namespace cli
