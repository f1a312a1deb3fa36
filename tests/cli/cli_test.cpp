// Runs the reihe-cli binary as a script would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/latin1_conversion.h"

namespace {

namespace fs = std::filesystem;

// Where the program's standard output goes.
enum class Sink {
  File,        // a file of the test's directory, read back as `out`
  DevFull,     // every write fails with ENOSPC
  Closed,      // no descriptor 1 at all
  BrokenPipe,  // a pipe whose reading end is closed before the start, SIGPIPE ignored
  Pipe,        // a pipe the test reads while the program runs
};

struct Launch {
  std::string args;  // given to the shell as written: quote what needs it
  std::string env;   // VAR=value assignments, for env(1)
  Sink sink = Sink::File;
  rlim_t fileSizeLimit = RLIM_INFINITY;
  bool fileSizeSignalIgnored = false;        // SIGXFSZ as a shell leaves it, or ignored
  rlim_t addressSpaceLimit = RLIM_INFINITY;  // in bytes, as ulimit -v sets it in KiB
};

struct Result {
  int status = -1;  // the exit status, -1 when the program died of a signal
  int signal = 0;   // the signal it died of
  std::string out, err;
};

// A run that hangs is killed after this long and fails its test.
constexpr std::chrono::seconds kWatchdog{60};

std::string slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("reihe-cli-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Result run(const std::string& args, const std::string& env = "") {
    return run(Launch{args, env});
  }

  Result run(const Launch& launch) {
    const pid_t pid = start(launch);
    return finish(pid);
  }

  // Starts the program; with Sink::Pipe, `readEnd` gets the pipe's reading end.
  pid_t start(const Launch& launch, int* readEnd = nullptr) {
    const std::string command = "exec env " + launch.env + " " REIHE_CLI_PATH " " + launch.args;
    const std::string outPath = (dir_ / "out").string(), errPath = (dir_ / "err").string();
    std::remove(outPath.c_str());
    int pipeFds[2] = {-1, -1};
    if (launch.sink == Sink::Pipe || launch.sink == Sink::BrokenPipe) {
      if (::pipe(pipeFds) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
      if (launch.sink == Sink::BrokenPipe) ::close(pipeFds[0]);
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int in = ::open("/dev/null", O_RDONLY);
      const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(err, 2);
      switch (launch.sink) {
        case Sink::File:
          ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
          break;
        case Sink::DevFull:
          ::dup2(::open("/dev/full", O_WRONLY), 1);
          break;
        case Sink::Closed:
          ::close(1);
          break;
        case Sink::Pipe:
          ::close(pipeFds[0]);
          [[fallthrough]];
        case Sink::BrokenPipe:
          ::dup2(pipeFds[1], 1);
          ::close(pipeFds[1]);
          ::signal(SIGPIPE, launch.sink == Sink::BrokenPipe ? SIG_IGN : SIG_DFL);
          break;
      }
      if (launch.fileSizeSignalIgnored) ::signal(SIGXFSZ, SIG_IGN);
      if (launch.fileSizeLimit != RLIM_INFINITY) {
        const rlimit limit{launch.fileSizeLimit, launch.fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (launch.addressSpaceLimit != RLIM_INFINITY) {
        const rlimit limit{launch.addressSpaceLimit, launch.addressSpaceLimit};
        ::setrlimit(RLIMIT_AS, &limit);
      }
      ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    if (readEnd) *readEnd = pipeFds[0];
    return pid;
  }

  // Waits for the program (killing it past the watchdog) and reads what it wrote.
  Result finish(pid_t pid, std::string out = "") {
    Result r;
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    int raw = 0;
    while (::waitpid(pid, &raw, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &raw, 0);
        ADD_FAILURE() << "the run did not end within " << kWatchdog.count() << " s";
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) r.signal = WTERMSIG(raw);
    r.out = fs::exists(dir_ / "out") ? slurp(dir_ / "out") : std::move(out);
    r.err = slurp(dir_ / "err");
    return r;
  }

  // Starts the program into a pipe and sends `signal` once its first block of lines
  // has come (ADD_FAILURE if none comes), then reads the rest until it ends.
  Result signalAtFirstOutput(const Launch& launch, int signal) {
    int readEnd = -1;
    const pid_t pid = start(launch, &readEnd);
    if (readEnd < 0) ADD_FAILURE() << "no pipe";
    std::string out;
    bool signalled = false;
    const auto deadline = std::chrono::steady_clock::now() + kWatchdog;
    for (;;) {
      if (!signalled && !out.empty()) {
        ::kill(pid, signal);
        signalled = true;
      }
      pollfd p{readEnd, POLLIN, 0};
      if (::poll(&p, 1, 100) == 0) {
        if (std::chrono::steady_clock::now() > deadline) break;
        continue;
      }
      char buffer[4096];
      const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
      if (got <= 0) break;
      out.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(readEnd);
    if (!signalled) ADD_FAILURE() << launch.args << ": no output to signal at";
    return finish(pid, out);
  }

  // A German locale in `charset`, compiled into dir_ for the test alone, so that the
  // system needs none installed (the program finds it with LOCPATH=dir_); in the
  // program's byte order: the host's localedef may be another machine's under an
  // emulator, and glibc ignores a locale of the other order.
  bool compileGermanLocale(const std::string& charset) {
    const std::string order =
        std::endian::native == std::endian::big ? "--big-endian " : "--little-endian ";
    const fs::path locale = dir_ / ("de_DE." + charset);
    const std::string build = "localedef " + order + "-i de_DE -f " + charset + " " +
                              locale.string() + " >/dev/null 2>&1";
    if (std::system(build.c_str()) != 0 && !fs::exists(locale)) {
      ADD_FAILURE() << "localedef could not build de_DE." << charset;
      return false;
    }
    return true;
  }

  fs::path dir_;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

std::vector<std::string> fields(const std::string& line, char separator) {
  std::vector<std::string> out;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find(separator, from)) != std::string::npos; from = at + 1) {
    out.push_back(line.substr(from, at - from));
  }
  out.push_back(line.substr(from));
  return out;
}

// A report line without its time column, which depends on the real clock.
std::string withoutTime(const std::string& line) { return line.substr(0, line.rfind('\t')); }

bool isDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The output with the elapsed seconds masked as "*", in every format: the fourth
// field of a text report, the seconds of a csv or JSON one.
std::string maskTime(const std::string& out) {
  constexpr std::string_view kJsonSeconds = "\"seconds\":";
  std::string masked;
  for (std::string line : lines(out)) {
    const std::size_t seconds = line.find(kJsonSeconds);
    if (line.starts_with("{") && seconds != std::string::npos) {
      const std::size_t from = seconds + kJsonSeconds.size();
      const std::size_t to = line.find_first_not_of("0123456789", from);
      if (to > from) {
        masked.append(line, 0, from);
        masked += '*';
        if (to != std::string::npos) masked.append(line, to);
      } else {
        masked += line;
      }
    } else if (fields(line, '\t').size() == 4) {
      masked += withoutTime(line);
      masked += "\t*";
    } else if (fields(line, ',').size() == 4 && isDigits(fields(line, ',')[3])) {
      masked.append(line, 0, line.rfind(','));
      masked += ",*";
    } else {
      masked += line;
    }
    masked += '\n';
  }
  return masked;
}

const std::string kUsageLine = "usage: reihe-cli [OPTION]... [--] A";

TEST_F(CliTest, FifteenPrintsTwoReportsTheFinalNAndFertig) {
  const Result r = run("15");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  const auto out = lines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.out;
  EXPECT_EQ(withoutTime(out[0]), " 1 000 000\t14.3927267228648\t   1 835 420");
  EXPECT_EQ(withoutTime(out[1]), " 1 835 421\t15.000000378267\t   1 835 420");
  EXPECT_EQ(out[2], " 1 835 421");
  EXPECT_EQ(out[3], "Fertig");
}

TEST_F(CliTest, QuietPrintsOnlyTheLastReport) {
  const auto out = lines(run("--quiet 15").out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(withoutTime(out[0]), " 1 835 421\t15.000000378267\t   1 835 420");
  EXPECT_EQ(out[2], "Fertig");
}

TEST_F(CliTest, StopAtActsAsStopAtThatReport) {
  Result r = run("--stop-at 2500000 40");
  EXPECT_EQ(r.status, 0);
  auto out = lines(r.out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2].substr(0, 11), " 3 000 000\t");

  for (const char* args : {"--quiet --stop-at 3000000 40", "--quiet --stop-at=3000000 40"}) {
    r = run(args);
    out = lines(r.out);
    ASSERT_EQ(out.size(), 1u) << args;
    EXPECT_EQ(withoutTime(out[0]), " 3 000 000\t15.4913386781997\t132 159 268 331 142 548") << args;
  }
  // The largest count is a count: no report reaches it.
  r = run("--quiet --stop-at 18446744073709551615 15");
  EXPECT_EQ(r.status, 0);
  out = lines(r.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "Fertig");
}

TEST_F(CliTest, RejectedInput) {
  for (const char* input : {"-- abc", "-- ''", "-- '40 '", "-- 2147483648", "-- '- 5'", "-- +\\$28",
                            "-- 4.5", "-- -\\$5", "-2147483649", "-0x5"}) {
    const Result r = run(input);
    EXPECT_EQ(r.status, 2) << input;
    EXPECT_EQ(r.out, "") << input;
    EXPECT_EQ(r.err, "reihe-cli: Gib eine Zahl a > 0 ein!\n") << input;
  }
}

TEST_F(CliTest, BoundsParseAsInTheInputBox) {
  // A '-' and a digit is a bound, with "--" or without.
  for (const char* args : {"-- -5", "-5", "-2147483648", "--quiet -1"}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.err, "") << args;
    const auto out = lines(r.out);
    ASSERT_EQ(out.size(), 3u) << args;
    EXPECT_EQ(out[0].substr(0, 7), "   1\t1\t") << args;
    EXPECT_EQ(out[2], "Fertig") << args;
  }
  EXPECT_EQ(lines(run("--quiet '  $F'").out).at(1), " 1 835 421");
  EXPECT_EQ(lines(run("--quiet 0x3").out).at(1), "   11");
}

TEST_F(CliTest, OverflowPrintsTheBoxesAsTheyStandThenTheError) {
  for (const char* args : {"11358", "--quiet 11358"}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.out, " 1 000 000\t14.3927267228648\t\t\n") << args;
    EXPECT_EQ(r.err, "reihe-cli: Gleitkommaüberlauf.\n") << args;
  }
}

TEST_F(CliTest, RunThatCanNoLongerChangeSaysWhyAndExitsWithThree) {
  const Result r = run("--quiet 40");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(withoutTime(r.out), "1.84467440737E19\t34.1211257254267\t6.59298943408726E21");
  EXPECT_EQ(r.err,
            "reihe-cli: s wächst nicht mehr über 34.1211257254267 hinaus, a wird nie erreicht.\n");
}

TEST_F(CliTest, OverflowJustBelowTwoToTheSixtyFour) {
  const Result r = run("--quiet 11347");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "reihe-cli: Gleitkommaüberlauf.\n");
  // En and Es of the failing report; the estimate of the one before it.
  EXPECT_EQ(withoutTime(r.out), "9.00698462395E18\t34.1211257254267\t1.18973149535597E4932");
}

TEST_F(CliTest, UsageErrorsSayWhatIsWrong) {
  const struct {
    const char* args;
    const char* message;
  } cases[] = {
      {"", "no bound given"},
      {"--bogus 5", "unknown option --bogus"},
      {"-\\$5", "unknown option -$5"},
      {"1 2", "more than one bound"},
      {"--quiet=yes 15", "--quiet takes no value"},
      {"--stop-at", "--stop-at needs a value"},
      {"--stop-at x 5", "--stop-at needs a whole number, not 'x'"},
      {"--stop-at=-5 5", "--stop-at needs a whole number, not '-5'"},
      {"--stop-at 99999999999999999999999 5",
       "--stop-at 99999999999999999999999 is too large: the largest count is "
       "18446744073709551615 (2^64 - 1)"},
      {"--stop-at 18446744073709551616 5",
       "--stop-at 18446744073709551616 is too large: the largest count is "
       "18446744073709551615 (2^64 - 1)"},
      {"--stop-at 5 --stop-at 6 15", "--stop-at given twice"},
      {"--stop-at=5 --stop-at=5 15", "--stop-at given twice"},
      {"--every 0 15", "--every needs a whole number of at least 1, not '0'"},
      {"--every 2 --every=3 15", "--every given twice"},
      {"--threads 0 15", "--threads needs a whole number of at least 1, not '0'"},
      {"--threads 1025 15", "--threads 1025 is too many: at most 1024"},
      {"--threads=two 15", "--threads needs a whole number, not 'two'"},
      {"--format xml 15", "--format needs text, csv or json, not 'xml'"},
      {"--format=csv --format=csv 15", "--format given twice"},
      {"--table 5", "--table needs two bounds: --table A1 A2"},
      {"--table 5 3", "--table needs A1 <= A2"},
      {"--table x 3", "--table needs two whole numbers, not 'x'"},
      {"--table 1 2 7", "--table takes its bounds, no other"},
      {"--plot", "--plot needs a value"},
      // Each mode takes only the options that mean something to it.
      {"--table 1 2 --plot x.svg", "--plot has no meaning with --table"},
      {"--plot x.svg --table 1 2", "--table has no meaning with --plot"},
      {"--table 1 2 --quiet", "--quiet has no meaning with --table"},
      {"--stop-at 5 --table 1 2", "--stop-at has no meaning with --table"},
      {"--plot x.svg --compare --format json 3", "--compare has no meaning with --plot"},
      {"--step-by-step --plot x.svg 3", "--step-by-step has no meaning with --plot"},
      {"--plot x.svg", "no bound given"},
      {"--plot --quiet 3", "--plot needs a file name, not the option --quiet"},
      {"--quiet --every 5 3", "--every has no meaning with --quiet"},
      {"--every 5 --quiet 3", "--every has no meaning with --quiet"},
      {"--help --quiet", "--quiet has no meaning with --help"},
      {"-h --version", "--version has no meaning with -h"},
      {"--version --format=csv", "--format has no meaning with --version"},
      {"--help 5", "--help takes no bound"},
      {"--version 5", "--version takes no bound"},
  };
  for (const auto& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    const auto err = lines(r.err);
    ASSERT_GE(err.size(), 2u) << c.args;
    EXPECT_EQ(err[0], std::string("reihe-cli: ") + c.message) << c.args;
    EXPECT_EQ(err[1], kUsageLine) << c.args;
  }
}

// The options --help lists, by name: "--stop-at", "-h", "--help", ... (not "--").
std::vector<std::string> optionsOfTheHelp(const std::string& help) {
  std::vector<std::string> names;
  for (const std::string& line : lines(help)) {
    if (!line.starts_with("  -")) continue;
    std::stringstream spellings(line.substr(2, line.find("  ", 2) - 2));  // "-h, --help"
    for (std::string spelling; std::getline(spellings, spelling, ',');) {
      std::stringstream words(spelling);
      std::string name;
      words >> name;
      if (name != "--") names.push_back(name);
    }
  }
  return names;
}

TEST_F(CliTest, EveryOptionMayBeGivenOnce) {
  const struct {
    std::string option;  // the first time, with its value
    std::string again;   // the second time
    std::string rest;    // what makes the command line right with the option once
  } cases[] = {
      {"--quiet", "--quiet", "15"},
      {"--stop-at 5", "--stop-at 5", "15"},
      {"--every 2", "--every=3", "15"},
      {"--format csv", "--format=csv", "15"},
      {"--step-by-step", "--step-by-step", "15"},
      {"--threads 2", "--threads=3", "15"},
      {"--compare", "--compare", "15"},
      {"--table 1 2", "--table 1 2", ""},
      {"--plot x.svg", "--plot x.svg", "15"},
      {"-h", "-h", ""},
      {"--help", "--help", ""},
      {"-h", "--help", ""},
      {"--version", "--version", ""},
  };
  std::vector<std::string> tested;
  for (const auto& c : cases) {
    const std::string args = c.option + " " + c.again + " " + c.rest;
    const Result r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    const auto err = lines(r.err);
    ASSERT_GE(err.size(), 2u) << args;
    const std::string name = c.again.substr(0, c.again.find_first_of(" ="));
    EXPECT_EQ(err[0], "reihe-cli: " + name + " given twice") << args;
    EXPECT_EQ(err[1], kUsageLine) << args;
    tested.push_back(c.option.substr(0, c.option.find(' ')));
  }
  // The rule holds for every option there is.
  const std::vector<std::string> options = optionsOfTheHelp(run("--help").out);
  EXPECT_GE(options.size(), 11u);
  for (const std::string& option : options) {
    EXPECT_NE(std::find(tested.begin(), tested.end(), option), tested.end()) << option;
  }
  EXPECT_FALSE(fs::exists("x.svg"));
}

TEST_F(CliTest, HelpAndVersion) {
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(lines(help.out).at(0), kUsageLine);
  const Result h = run("-h");
  EXPECT_EQ(h.status, 0);
  EXPECT_EQ(h.out, help.out);
  for (const char* option : {"--quiet", "--stop-at N", "--every N", "--format FORMAT",
                             "--step-by-step", "-h, --help", "--version", "--stop-at=N"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }

  // The version is the project's, as CMake knows it.
  const std::string cmakeLists =
      slurp(fs::path(__FILE__).parent_path().parent_path().parent_path() / "CMakeLists.txt");
  const std::size_t project = cmakeLists.find("\nproject(");
  ASSERT_NE(project, std::string::npos);
  const std::size_t from = cmakeLists.find(" VERSION ", project) + 9;
  const std::string projectVersion =
      cmakeLists.substr(from, cmakeLists.find_first_not_of("0123456789.", from) - from);
  ASSERT_FALSE(projectVersion.empty());
  const Result version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "reihe-cli " + projectVersion + "\n");
}

// --- Failed writes and signals ------------------------------------------------

TEST_F(CliTest, FailedWriteEndsTheRunWithFourAndTheCause) {
  const struct {
    const char* what;
    Launch launch;
    int error;
  } cases[] = {
      // a = 40 would print report lines for days: it must stop at the first failure.
      {"long run into /dev/full", {"40", "", Sink::DevFull}, ENOSPC},
      // The others fail at the end, where the last lines go out.
      {"the last lines into /dev/full", {"--quiet 15", "", Sink::DevFull}, ENOSPC},
      {"the help into /dev/full", {"--help", "", Sink::DevFull}, ENOSPC},
      {"closed standard output", {"15", "", Sink::Closed}, EBADF},
      // The first write stops at the limit, within a line; the next one fails. The
      // limit's signal, as a shell leaves it, would kill the program.
      {"past the file-size limit", {"--format=json 15", "", Sink::File, 100}, EFBIG},
      {"past the file-size limit, its signal ignored",
       {"--format=json 15", "", Sink::File, 100, true},
       EFBIG},
      {"a long run past the file-size limit",
       {"--stop-at 1000000000 40", "", Sink::File, 4096},
       EFBIG},
      {"into a pipe closed early", {"15", "", Sink::BrokenPipe}, EPIPE},
  };
  for (const auto& c : cases) {
    const Result r = run(c.launch);
    EXPECT_EQ(r.status, 4) << c.what;
    EXPECT_EQ(r.err,
              std::string("reihe-cli: cannot write the output: ") + std::strerror(c.error) + "\n")
        << c.what;
    // What reached a file is whole lines.
    EXPECT_TRUE(r.out.empty() || r.out.back() == '\n') << c.what << ": " << r.out;
  }
}

TEST_F(CliTest, SignalEndsTheRunBetweenWholeLines) {
  for (const int signal : {SIGTERM, SIGINT}) {
    // a = 40 would go on for days.
    const Result r = signalAtFirstOutput(Launch{"40", "", Sink::Pipe}, signal);
    EXPECT_EQ(r.signal, signal) << "exit status " << r.status;
    ASSERT_FALSE(r.out.empty()) << signal;
    EXPECT_EQ(r.out.back(), '\n') << signal;
    for (const std::string& line : lines(r.out)) {
      EXPECT_EQ(fields(line, '\t').size(), 4u) << signal << ": " << line;
    }
  }
}

// --- Raw values: --format=csv and --format=json ------------------------------

// JSON's number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view t) {
  std::size_t at = t.starts_with('-') ? 1 : 0;
  const auto digits = [&] {
    const std::size_t from = at;
    while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
    return at - from;
  };
  const std::size_t whole = at;
  const std::size_t count = digits();
  if (count == 0 || (count > 1 && t[whole] == '0')) return false;
  if (at < t.size() && t[at] == '.') {
    ++at;
    if (digits() == 0) return false;
  }
  if (at < t.size() && (t[at] == 'e' || t[at] == 'E')) {
    ++at;
    if (at < t.size() && (t[at] == '+' || t[at] == '-')) ++at;
    if (digits() == 0) return false;
  }
  return at == t.size();
}

// A flat JSON object as reihe-cli writes one a line: string keys, values that are
// numbers, strings or null (kept as written, strings with their quotes).
class JsonLineReader {
 public:
  explicit JsonLineReader(const std::string& line) : line_(line) {}

  std::optional<std::map<std::string, std::string>> object() {
    std::map<std::string, std::string> object;
    if (!take('{')) return std::nullopt;
    for (;;) {
      const auto key = string();
      if (!key || !take(':')) return std::nullopt;
      const auto v = value();
      if (!v || !object.emplace(key->substr(1, key->size() - 2), *v).second) return std::nullopt;
      if (take('}')) return at_ == line_.size() ? std::optional(object) : std::nullopt;
      if (!take(',')) return std::nullopt;
    }
  }

 private:
  bool take(char c) {
    if (at_ >= line_.size() || line_[at_] != c) return false;
    ++at_;
    return true;
  }

  // A string without escapes, with its quotes.
  std::optional<std::string> string() {
    if (at_ >= line_.size() || line_[at_] != '"') return std::nullopt;
    const std::size_t end = line_.find('"', at_ + 1);
    if (end == std::string::npos || line_.find('\\', at_) < end) return std::nullopt;
    std::string s = line_.substr(at_, end + 1 - at_);
    at_ = end + 1;
    return s;
  }

  std::optional<std::string> value() {
    if (line_.compare(at_, 4, "null") == 0) {
      at_ += 4;
      return "null";
    }
    if (auto s = string()) return s;
    const std::size_t end = line_.find_first_of(",}", at_);
    if (end == std::string::npos) return std::nullopt;
    std::string number = line_.substr(at_, end - at_);
    if (!isJsonNumber(number)) return std::nullopt;
    at_ = end;
    return number;
  }

  const std::string& line_;
  std::size_t at_ = 0;
};

std::optional<std::map<std::string, std::string>> parseJsonObject(const std::string& line) {
  return JsonLineReader(line).object();
}

TEST_F(CliTest, CsvOfFifteen) {
  const Result r = run("--format=csv 15");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(maskTime(r.out),
            "n,s,estimate,seconds\n"
            "1000000,14.392726722864781,1.83541988801107669e6,*\n"
            "1835421,15.000000378267002,1.83542030572093274e6,*\n"
            "outcome,finished\n");
}

TEST_F(CliTest, JsonLinesOfFifteen) {
  const Result r = run("--format=json 15");
  EXPECT_EQ(r.status, 0);
  const auto out = lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  // n, which can exceed 2^53 - 1, is a string.
  const char* const expected[][3] = {
      {"\"1000000\"", "14.392726722864781", "1.83541988801107669e6"},
      {"\"1835421\"", "15.000000378267002", "1.83542030572093274e6"},
  };
  for (int i = 0; i < 2; ++i) {
    const auto object = parseJsonObject(out[i]);
    ASSERT_TRUE(object) << out[i];
    EXPECT_EQ(object->size(), 4u) << out[i];
    EXPECT_EQ(object->at("n"), expected[i][0]);
    EXPECT_EQ(object->at("s"), expected[i][1]);
    EXPECT_EQ(object->at("estimate"), expected[i][2]);
    EXPECT_TRUE(isDigits(object->at("seconds"))) << out[i];
  }
  const auto last = parseJsonObject(out[2]);
  ASSERT_TRUE(last) << out[2];
  EXPECT_EQ(*last, (std::map<std::string, std::string>{{"outcome", "\"finished\""}}));
}

// The estimate's 18 digits rounded to a whole number (halves up), as Eungefaehr
// shows it below 10^15: "1.83541988801107669e6" gives "1835420".
std::string roundedEstimate(const std::string& raw) {
  const std::size_t e = raw.find('e');
  const std::string digits = raw.substr(0, 1) + raw.substr(2, e - 2);
  const std::size_t whole = static_cast<std::size_t>(std::stoi(raw.substr(e + 1))) + 1;
  std::string out = digits.substr(0, whole);
  if (digits[whole] >= '5') {
    std::size_t i = out.size();
    while (i > 0 && out[i - 1] == '9') out[--i] = '0';
    if (i == 0)
      out.insert(out.begin(), '1');
    else
      ++out[i - 1];
  }
  return out;
}

std::string withoutSpaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

TEST_F(CliTest, RawValuesAreThoseTheTextsShow) {
  for (const char* a : {"15", "18"}) {
    const auto text = lines(run(a).out);
    const auto csv = lines(run(std::string("--format=csv ") + a).out);
    ASSERT_GT(text.size(), 2u) << a;  // reports, the final n and "Fertig"
    // The header for the final n, the outcome for "Fertig".
    ASSERT_EQ(csv.size(), text.size()) << a;
    for (std::size_t i = 0; i + 2 < text.size(); ++i) {
      const auto t = fields(text[i], '\t');
      const auto c = fields(csv[i + 1], ',');
      ASSERT_EQ(t.size(), 4u) << text[i];
      ASSERT_EQ(c.size(), 4u) << csv[i + 1];
      EXPECT_EQ(c[0], withoutSpaces(t[0])) << a << " " << i;
      char s15[32];
      std::snprintf(s15, sizeof s15, "%.15g", std::strtod(c[1].c_str(), nullptr));
      EXPECT_EQ(s15, t[1]) << a << " " << i;
      EXPECT_EQ(roundedEstimate(c[2]), withoutSpaces(t[2])) << a << " " << i;
      EXPECT_TRUE(isDigits(c[3])) << csv[i + 1];
    }
  }
}

TEST_F(CliTest, RawOutputEndsWithTheOutcome) {
  const struct {
    const char* args;
    const char* outcome;
    int status;
  } cases[] = {
      {"17", "finished", 0},
      {"--quiet 17", "finished", 0},
      {"--stop-at 2500000 40", "stopped", 0},
      {"--quiet 40", "frozen", 3},
      {"11358", "overflow", 1},
  };
  for (const auto& c : cases) {
    const Result csv = run(std::string("--format=csv ") + c.args);
    EXPECT_EQ(csv.status, c.status) << c.args;
    const auto csvLines = lines(csv.out);
    ASSERT_GE(csvLines.size(), 2u) << c.args;
    EXPECT_EQ(csvLines.front(), "n,s,estimate,seconds") << c.args;
    EXPECT_EQ(csvLines.back(), std::string("outcome,") + c.outcome) << c.args;

    const Result json = run(std::string("--format json ") + c.args);
    EXPECT_EQ(json.status, c.status) << c.args;
    const auto jsonLines = lines(json.out);
    ASSERT_EQ(jsonLines.size(), csvLines.size() - 1) << c.args;
    for (const std::string& line : jsonLines) EXPECT_TRUE(parseJsonObject(line)) << line;
    EXPECT_EQ(jsonLines.back(), std::string("{\"outcome\":\"") + c.outcome + "\"}") << c.args;
  }
  // Rejected input is no run: nothing on stdout.
  const Result rejected = run("--format=csv abc");
  EXPECT_EQ(rejected.status, 2);
  EXPECT_EQ(rejected.out, "");
}

TEST_F(CliTest, RawOverflowGivesTheFailingReportWithoutEstimate) {
  // The first report fails: its s is the one a = 15 reports at n = 10^6.
  EXPECT_EQ(run("--format=csv 11358").out,
            "n,s,estimate,seconds\n1000000,14.392726722864781,,\noutcome,overflow\n");
  // The last whole report, whose estimate is near the largest extended value, then
  // the failing one; s no longer grows there.
  EXPECT_EQ(maskTime(run("--format=csv --quiet 11347").out),
            "n,s,estimate,seconds\n"
            "9006984623940000000,34.121125725426737,1.18973149535596607e4932,*\n"
            "9006984623950000000,34.121125725426737,,\n"
            "outcome,overflow\n");
  const auto json = lines(run("--format=json 11358").out);
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0], R"({"n":"1000000","s":14.392726722864781,"estimate":null,"seconds":null})");
}

// --- --every, --step-by-step --------------------------------------------------

TEST_F(CliTest, EveryPrintsEveryNthReportPointAndTheLastReport) {
  for (const char* format : {"", "--format=csv "}) {
    const auto all = lines(maskTime(run(std::string(format) + "17").out));
    const bool csv = *format != '\0';
    ASSERT_GE(all.size(), 3u) << format;  // a report line and the end at least
    // The report lines of the full output, without the header and the end.
    const std::vector<std::string> reports(all.begin() + (csv ? 1 : 0), all.end() - (csv ? 1 : 2));
    ASSERT_EQ(reports.size(), 11u);  // ten report points and the finish
    for (const int every : {1, 3, 7}) {
      std::vector<std::string> expected(all.begin(), all.begin() + (csv ? 1 : 0));
      for (std::size_t k = 1; k <= reports.size(); ++k) {
        if (k % every == 0 || k == reports.size()) expected.push_back(reports[k - 1]);
      }
      expected.insert(expected.end(), all.end() - (csv ? 1 : 2), all.end());
      const std::string args = std::string(format) + "--every " + std::to_string(every) + " 17";
      EXPECT_EQ(lines(maskTime(run(args).out)), expected) << args;
    }
  }
  // Far apart, the points between are passed in bulk: each line printed is the
  // report a run stopped there shows.
  const auto far = lines(maskTime(run("--every 250000 31").out));
  ASSERT_EQ(far.size(), 9u);  // six points, the finish and the end (n, "Fertig")
  for (std::size_t k = 0; k + 3 < far.size(); ++k) {
    const std::string n = far[k].substr(0, far[k].find('\t'));
    std::string digits;
    for (const char c : n) {
      if (c >= '0' && c <= '9') digits += c;
    }
    EXPECT_EQ(lines(maskTime(run("--quiet --stop-at " + digits + " 31").out)).at(0), far[k]);
  }
  // A stop: the report it stopped at comes last, though 3 is no multiple of 4.
  const auto out = lines(run("--every=4 --stop-at 2500000 40").out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].substr(0, 11), " 3 000 000\t");
}

TEST_F(CliTest, StepByStepGivesTheSameOutput) {
  for (const char* args : {"15", "17", "--quiet 17", "--format=csv 17", "--every 4 17", "-- -3",
                           "--stop-at 150000000 19"}) {
    const Result fast = run(args);
    // On one thread, and with the stretches between reports on three.
    for (const char* threads : {"--threads 1 ", "--threads=3 "}) {
      const Result stepped = run(std::string("--step-by-step ") + threads + args);
      EXPECT_EQ(stepped.status, fast.status) << threads << args;
      EXPECT_EQ(maskTime(stepped.out), maskTime(fast.out)) << threads << args;
      EXPECT_EQ(stepped.err, fast.err) << threads << args;
    }
  }
}

TEST_F(CliTest, DecimalSeparatorFollowsTheLocale) {
  ASSERT_TRUE(compileGermanLocale("UTF-8"));
  const std::string locpath = "LOCPATH=" + dir_.string();
  const std::string german = locpath + " LC_ALL=de_DE.UTF-8";
  EXPECT_EQ(lines(run("--quiet 1", german).out).at(0).substr(0, 9), "   2\t1,5\t");
  EXPECT_EQ(
      lines(run("--quiet 1", locpath + " LC_ALL= LC_NUMERIC=de_DE.UTF-8").out).at(0).substr(0, 9),
      "   2\t1,5\t");
  EXPECT_EQ(lines(run("--quiet 1", "LC_ALL=C").out).at(0).substr(0, 9), "   2\t1.5\t");
  // The message of a run that can no longer change shows s as Es does.
  EXPECT_EQ(run("--quiet 40", german).err,
            "reihe-cli: s wächst nicht mehr über 34,1211257254267 hinaus, a wird nie erreicht.\n");
  // The raw values are the same in every locale.
  for (const char* format : {"--format=csv 15", "--format=json 15"}) {
    EXPECT_EQ(maskTime(run(format, german).out), maskTime(run(format, "LC_ALL=C").out)) << format;
  }
}

TEST_F(CliTest, MessagesAreInTheLocalesCharset) {
  if (!testing_support::convertsToLatin1())
    GTEST_SKIP() << "this build's C library has no conversion to ISO-8859-1";
  ASSERT_TRUE(compileGermanLocale("ISO-8859-1"));
  const std::string latin1 = "LOCPATH=" + dir_.string() + " LC_ALL=de_DE.ISO-8859-1";
  const struct {
    const char* what;
    std::string args, env, err;
  } cases[] = {
      {"overflow in Latin-1", "--quiet 11358", latin1,
       "reihe-cli: Gleitkomma\xfc"
       "berlauf.\n"},
      {"a run that can no longer change, in Latin-1", "--quiet 40", latin1,
       "reihe-cli: s w\xe4"
       "chst nicht mehr \xfc"
       "ber 34,1211257254267 hinaus, a wird nie erreicht.\n"},
      // Where the C library lacks the locale, its name still says what the terminal shows.
      {"in a Latin-1 locale not there", "--quiet 11358",
       "LOCPATH=/nonexistent LC_ALL=de_DE.ISO-8859-1",
       "reihe-cli: Gleitkomma\xfc"
       "berlauf.\n"},
      // A name from the command line is in the locale's charset already.
      {"a Latin-1 name in the message", "--plot '/nonexistent/zw\xf6lf.svg' 15", latin1,
       "reihe-cli: cannot write /nonexistent/zw\xf6lf.svg: No such file or directory\n"},
      {"in UTF-8", "--quiet 11358", "LC_ALL=C.UTF-8", "reihe-cli: Gleitkomma\u00fcberlauf.\n"},
  };
  for (const auto& c : cases) {
#if !REIHE_WITH_HARMONIC
    if (c.args.starts_with("--plot")) continue;
#endif
    const Result r = run(c.args, c.env);
    EXPECT_EQ(r.err, c.err) << c.what;
  }
}

#if REIHE_WITH_HARMONIC
// --compare, --table and --plot: the run beside the mathematics.

TEST_F(CliTest, CompareGivesTheMathematicalNAndTheDifference) {
  const struct {
    const char* args;
    int status;
    std::vector<std::string> tail;  // the last lines of the output
  } cases[] = {
      {"--quiet --compare 23",
       0,
       {"Fertig", "mathematical n: 5 471 312 310", "difference: 2 (mathematical n - n)"}},
      {"--quiet --compare 15",
       0,
       {"mathematical n: 1 835 421", "difference: 0 (mathematical n - n)"}},
      {"--quiet --compare 40",
       3,
       {"mathematical n: 132 159 290 357 566 703",
        "this arithmetic never gets there: s stops growing at 34.1211257254267 from n = 281 337 "
        "604 833 295"}},
      {"--quiet --compare 11358",
       1,
       {"mathematical n: 2 924 447 834",  // checked by its start below: 4 933 digits
        "this arithmetic never gets there: s stops growing at 34.1211257254267 from n = 281 337 "
        "604 833 295"}},
      // Above a = 100 000 the mathematical n (43 430 digits and more) is not computed.
      {"--quiet --compare 200000",
       1,
       {"mathematical n: not computed above a = 100000",
        "this arithmetic never gets there: s stops growing at 34.1211257254267 from n = 281 337 "
        "604 833 295"}},
      {"--format=csv --quiet --compare 23",
       0,
       {"outcome,finished", "mathematical_n,5471312310", "difference,2"}},
      {"--format=json --quiet --compare 40",
       3,
       {"{\"outcome\":\"frozen\"}",
        "{\"mathematical_n\":\"132159290357566703\",\"difference\":null,\"stall_n\":"
        "281337604833295,\"stall_s\":34.121125725426737}"}},
  };
  for (const auto& c : cases) {
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.args;
    const std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), c.tail.size()) << c.args;
    for (std::size_t i = 0; i < c.tail.size(); ++i) {
      const std::string& got = out[out.size() - c.tail.size() + i];
      if (c.tail[i].starts_with("mathematical n: 2 924")) {
        EXPECT_TRUE(got.starts_with(c.tail[i])) << got.substr(0, 40);
      } else {
        EXPECT_EQ(got, c.tail[i]) << c.args;
      }
    }
  }
  // A rejected bound compares nothing.
  const Result rejected = run("--compare x");
  EXPECT_EQ(rejected.status, 2);
  EXPECT_EQ(rejected.out.find("mathematical"), std::string::npos);
}

TEST_F(CliTest, TableGivesEachBoundsNs) {
  const Result text = run("--table 22 24");
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(lines(text.out), (std::vector<std::string>{
                                 "a\tn\tmathematical n\tdifference",
                                 "22\t2 012 783 315\t2 012 783 315\t0",
                                 "23\t5 471 312 308\t5 471 312 310\t2",
                                 "24\t14 872 568 826\t14 872 568 831\t5",
                             }));
  const Result csv = run("--format=csv --table 34 35");
  EXPECT_EQ(lines(csv.out), (std::vector<std::string>{
                                "a,n,mathematical_n,difference",
                                "34,264290674461520,327590128640500,63299454178980",
                                "35,,890482293866031,",
                            }));
  const Result json = run("--format=json --table -1 1");
  EXPECT_EQ(lines(json.out), (std::vector<std::string>{
                                 R"({"a":-1,"n":1,"mathematical_n":"1","difference":0})",
                                 R"({"a":0,"n":1,"mathematical_n":"1","difference":0})",
                                 R"({"a":1,"n":2,"mathematical_n":"2","difference":0})",
                             }));
}

TEST_F(CliTest, PlotWritesAWellFormedPictureWithItsMarks) {
  const struct {
    const char* bound;
    std::vector<const char*> marks;
  } cases[] = {
      {"40",
       {"id=\"sum\"", "id=\"harmonic\"", "id=\"float\"", "id=\"drift\"", "id=\"bound\"",
        "id=\"stall\"", "s w\u00e4chst nicht mehr ab n = 281 337 604 833 295",
        "Abweichung dort: +0.273"}},
      {"15",
       {"id=\"sum\"", "id=\"harmonic\"", "id=\"bound\"", "id=\"finish\"",
        "Ende: s &gt; a bei n = 1 835 421"}},
  };
  for (const auto& c : cases) {
    const std::string file = (dir_ / "plot.svg").string();
    const Result r = run("--plot " + file + " " + c.bound);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(std::system(("xmllint --noout " + file).c_str()), 0) << "a = " << c.bound;
    const std::string svg = slurp(file);
    for (const char* mark : c.marks) EXPECT_NE(svg.find(mark), std::string::npos) << mark;
  }
  const Result rejected = run("--plot " + (dir_ / "x.svg").string() + " zwölf");
  EXPECT_EQ(rejected.status, 2);
  EXPECT_EQ(rejected.err, "reihe-cli: Gib eine Zahl a > 0 ein!\n");
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST_F(CliTest, OutOfMemoryEndsWithItsOwnStatusAfterTheLinesComputed) {
  if (kAddressSanitizer)
    GTEST_SKIP() << "the sanitizer's shadow memory needs terabytes of addresses";
  // The address space in which the program answers a small run, found a megabyte at
  // a time; a megabyte more does not hold the mathematics of a = 100 000 (43 430
  // digits), as 10 MB do not (ulimit -v 10000).
  constexpr rlim_t kMegabyte = 1 << 20;
  rlim_t enough = 4 * kMegabyte;
  for (; enough < 256 * kMegabyte; enough += kMegabyte) {
    Launch small{"--quiet --compare 15", ""};
    small.addressSpaceLimit = enough;
    if (run(small).status == 0) break;
  }
  const struct {
    const char* args;
    const char* out;  // what was computed before the mathematics ran out
  } cases[] = {
      {"--quiet --compare 100000", " 1 000 000\t14.3927267228648\t\t\n"},
      {"--format=csv --compare 100000",
       "n,s,estimate,seconds\n1000000,14.392726722864781,,\noutcome,overflow\n"},
      {"--table 99990 100000", "a\tn\tmathematical n\tdifference\n"},
  };
  for (const auto& c : cases) {
    Launch launch{c.args, ""};
    launch.addressSpaceLimit = enough + kMegabyte;
    const Result r = run(launch);
    EXPECT_EQ(r.status, 5) << c.args << " with " << launch.addressSpaceLimit << " bytes";
    EXPECT_EQ(r.err, "reihe-cli: out of memory\n") << c.args;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
}

TEST_F(CliTest, TableGoesOutAsItIsComputedAndEndsAtASignal) {
  // 2^32 lines, in every format: only a table written as it is computed shows any
  // before the signal, and the signal ends it at the next line.
  const struct {
    const char* format;
    std::optional<std::string> header;
    std::string (*line)(std::int64_t a);  // the line of a bound a <= 0
  } cases[] = {
      {"text", "a\tn\tmathematical n\tdifference",
       [](std::int64_t a) { return std::to_string(a) + "\t1\t1\t0"; }},
      {"csv", "a,n,mathematical_n,difference",
       [](std::int64_t a) { return std::to_string(a) + ",1,1,0"; }},
      {"json", std::nullopt,
       [](std::int64_t a) {
         return "{\"a\":" + std::to_string(a) + R"(,"n":1,"mathematical_n":"1","difference":0})";
       }},
  };
  for (const auto& c : cases) {
    const Result r = signalAtFirstOutput(
        Launch{std::string("--format=") + c.format + " --table -2147483648 2147483647", "",
               Sink::Pipe},
        SIGINT);
    EXPECT_EQ(r.signal, SIGINT) << c.format << ": exit status " << r.status << ", " << r.err;
    ASSERT_FALSE(r.out.empty()) << c.format;
    EXPECT_EQ(r.out.back(), '\n') << c.format;
    const std::vector<std::string> out = lines(r.out);
    const std::size_t first = c.header ? 1 : 0;
    ASSERT_GT(out.size(), first) << c.format;
    if (c.header) {
      EXPECT_EQ(out[0], *c.header);
    }
    for (std::size_t i = first; i < out.size(); ++i) {
      ASSERT_EQ(out[i], c.line(INT32_MIN + static_cast<std::int64_t>(i - first))) << c.format;
    }
  }
}

// JavaScript's JSON.parse reads a number as a double: whole numbers beyond 2^53 - 1
// come back changed, and Python's json refuses more than 4300 digits.
bool exactAsDouble(std::string_view value) {
  if (value.starts_with('-')) value.remove_prefix(1);
  if (!isDigits(value)) return true;  // not a whole number
  return value.size() < 16 || (value.size() == 16 && value <= "9007199254740991");
}

TEST_F(CliTest, JsonGivesWholeNumbersBeyondTwoToTheFiftyThreeAsStrings) {
  const struct {
    const char* args;
    const char* key;      // a value beyond 2^53 - 1, the same digits as in csv
    const char* csvLine;  // how its line starts in csv
    std::size_t csvField;
  } cases[] = {
      {"--quiet 40", "n", "18", 0},
      {"--quiet --compare 11358", "mathematical_n", "mathematical_n,", 1},
      {"--table 40 40", "mathematical_n", "40,", 2},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> json = lines(run(std::string("--format=json ") + c.args).out);
    std::optional<std::string> value;
    for (const std::string& line : json) {
      const auto object = parseJsonObject(line);
      ASSERT_TRUE(object) << line.substr(0, 80);
      for (const auto& [key, v] : *object) {
        EXPECT_TRUE(exactAsDouble(v)) << c.args << ": " << key << " " << v.substr(0, 40);
        if (key == c.key) value = v;
      }
    }
    const std::vector<std::string> csv = lines(run(std::string("--format=csv ") + c.args).out);
    const auto line = std::find_if(csv.begin(), csv.end(),
                                   [&](const std::string& l) { return l.starts_with(c.csvLine); });
    ASSERT_NE(line, csv.end()) << c.args;
    const std::string digits = fields(*line, ',').at(c.csvField);
    ASSERT_FALSE(exactAsDouble(digits)) << c.args << ": " << digits;
    EXPECT_EQ(value, '"' + digits + '"') << c.args;
  }
}

TEST_F(CliTest, PlotReplacesAFileOnlyWhenTheNewOneIsComplete) {
  const fs::path file = dir_ / "plot.svg";
  const std::string old = "the picture before\n";
  fs::create_directory(dir_ / "folder");
  const struct {
    const char* what;
    std::string target;
    rlim_t fileSizeLimit;
    int error;
  } failures[] = {
      {"past the file-size limit", file.string(), 2000, EFBIG},
      {"into a missing folder", (dir_ / "missing" / "plot.svg").string(), RLIM_INFINITY, ENOENT},
      {"onto a folder", (dir_ / "folder").string(), RLIM_INFINITY, EISDIR},
      {"into /dev/full", "/dev/full", RLIM_INFINITY, ENOSPC},
  };
  const auto names = [&] {
    std::vector<std::string> in;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (name != "out" && name != "err") in.push_back(name);
    }
    std::sort(in.begin(), in.end());
    return in;
  };
  for (const auto& c : failures) {
    std::ofstream(file) << old;
    const std::vector<std::string> before = names();
    Launch launch{"--plot " + c.target + " 15", ""};
    launch.fileSizeLimit = c.fileSizeLimit;
    const Result r = run(launch);
    EXPECT_EQ(r.status, 4) << c.what;
    EXPECT_EQ(r.err, "reihe-cli: cannot write " + c.target + ": " + std::strerror(c.error) + "\n")
        << c.what;
    EXPECT_EQ(slurp(file), old) << c.what;
    EXPECT_EQ(names(), before) << c.what << ": no file left behind";
  }
  // Replaced, its permissions kept.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const Result r = run("--plot " + file.string() + " 15");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(slurp(file).starts_with("<?xml")) << slurp(file).substr(0, 40);
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(CliTest, PlotWritesThroughSymbolicLinksAndKeepsThem) {
  const struct {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name in dir_, what it names
    std::string written;  // the file that gets the picture, in dir_; empty where none does
    int error;            // for a failure, its errno
  } cases[] = {
      {"to a file", {{"link.svg", "target.svg"}}, "target.svg", 0},
      {"to a missing file", {{"link.svg", "target.svg"}}, "target.svg", 0},
      {"to a missing file in a folder",
       {{"link.svg", "folder/target.svg"}},
       "folder/target.svg",
       0},
      {"by its absolute name", {{"link.svg", (dir_ / "target.svg").string()}}, "target.svg", 0},
      {"over a chain to a missing file",
       {{"link.svg", "folder/second.svg"}, {"folder/second.svg", "../target.svg"}},
       "target.svg",
       0},
      {"into a missing folder", {{"link.svg", "missing/target.svg"}}, "", ENOENT},
      {"in a loop", {{"link.svg", "second.svg"}, {"second.svg", "link.svg"}}, "", ELOOP},
  };
  const fs::path link = dir_ / "link.svg";
  for (const auto& c : cases) {
    fs::remove_all(dir_ / "folder");
    fs::create_directory(dir_ / "folder");
    for (const char* name : {"link.svg", "second.svg", "target.svg"}) fs::remove(dir_ / name);
    if (std::string_view(c.what) == "to a file") std::ofstream(dir_ / "target.svg") << "old\n";
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir_ / name);

    const Result r = run("--plot " + link.string() + " 15");
    if (c.error == 0) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
      EXPECT_EQ(r.err, "") << c.what;
      EXPECT_TRUE(slurp(dir_ / c.written).starts_with("<?xml")) << c.what;
    } else {
      EXPECT_EQ(r.status, 4) << c.what;
      EXPECT_EQ(r.err,
                "reihe-cli: cannot write " + link.string() + ": " + std::strerror(c.error) + "\n")
          << c.what;
    }
    for (const auto& [name, target] : c.links) {
      if (!fs::is_symlink(dir_ / name)) {
        ADD_FAILURE() << c.what << ": " << name << " is no longer a link";
        continue;
      }
      EXPECT_EQ(fs::read_symlink(dir_ / name), target) << c.what;
    }
    // No temporary file left beside the target.
    for (const fs::path& folder : {dir_, dir_ / "folder"}) {
      for (const auto& entry : fs::directory_iterator(folder)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << c.what << ": " << entry;
      }
    }
  }
}

TEST_F(CliTest, PlotRefusesABlockDevice) {
  // A device node of a loop device that need not exist: it is refused before it is
  // opened.
  const fs::path node = dir_ / "disk";
  if (::mknod(node.c_str(), S_IFBLK | 0600, ::makedev(7, 255)) != 0) {
    GTEST_SKIP() << "no block device node can be made here (mknod needs root): "
                 << std::strerror(errno);
  }
  fs::create_symlink("disk", dir_ / "link");
  for (const fs::path& given : {node, dir_ / "link"}) {
    const Result r = run("--plot " + given.string() + " 15");
    EXPECT_EQ(r.status, 4) << given;
    EXPECT_EQ(r.err, "reihe-cli: cannot write " + given.string() +
                         ": it is a block device, which --plot does not overwrite\n");
    struct stat status {};
    ASSERT_EQ(::lstat(node.c_str(), &status), 0);
    EXPECT_TRUE(S_ISBLK(status.st_mode)) << given << ": the node was replaced";
  }
}

TEST_F(CliTest, PlotIntoAFifoNobodyReadsEndsAtASignal) {
  const fs::path fifo = dir_ / "plot.svg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
  for (const int signal : {SIGINT, SIGTERM}) {
    const pid_t pid = start(Launch{"--plot " + fifo.string() + " 15", ""});
    // The picture of a = 15 takes milliseconds; then the program waits for a reader.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, signal);
    const Result r = finish(pid);
    EXPECT_EQ(r.signal, signal) << "exit status " << r.status << ", " << r.err;
  }
}
#else
TEST_F(CliTest, WithoutTheMathematicsItsOptionsAreRefusedBeforeAnyOutput) {
  for (const char* args :
       {"--compare 15", "--table 1 2", "--format=csv --table 1 2", "--plot picture.svg 15"}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_EQ(r.err,
              "reihe-cli: --compare, --table and --plot need MPFR, which this build has not\n")
        << args;
  }
  EXPECT_FALSE(fs::exists("picture.svg"));
}
#endif

}  // namespace
