// Runs the reihe-cli binary as a script would.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status;
  std::string out, err;
};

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

  // `args` is passed to the shell as written: quote what needs it.
  Result run(const std::string& args, const std::string& env = "") {
    const std::string cmd = env + " " REIHE_CLI_PATH " " + args + " >" + (dir_ / "out").string() +
                            " 2>" + (dir_ / "err").string() + " </dev/null";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir_ / "out"), slurp(dir_ / "err")};
  }

  fs::path dir_;
};

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line);) out.push_back(line);
  return out;
}

// A report line without its time column, which depends on the real clock.
std::string withoutTime(const std::string& line) { return line.substr(0, line.rfind('\t')); }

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

  r = run("--quiet --stop-at 3000000 40");
  out = lines(r.out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(withoutTime(out[0]), " 3 000 000\t15.4913386781997\t132 159 268 331 142 548");
}

TEST_F(CliTest, RejectedInput) {
  for (const char* input : {"abc", "''", "'40 '", "2147483648", "'- 5'", "+\\$28", "4.5"}) {
    const Result r = run(std::string("-- ") + input);
    EXPECT_EQ(r.status, 2) << input;
    EXPECT_EQ(r.out, "") << input;
    EXPECT_EQ(r.err, "Gib eine Zahl a > 0 ein!\n") << input;
  }
}

TEST_F(CliTest, BoundsParseAsInTheInputBox) {
  EXPECT_EQ(lines(run("-- -5").out).at(0).substr(0, 5), "   1\t");
  EXPECT_EQ(lines(run("--quiet '  $F'").out).at(1), " 1 835 421");
  EXPECT_EQ(lines(run("--quiet 0x3").out).at(1), "   11");
}

TEST_F(CliTest, OverflowPrintsTheBoxesAsTheyStandThenTheError) {
  for (const char* args : {"11358", "--quiet 11358"}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.out, " 1 000 000\t14.3927267228648\t\t\n") << args;
    EXPECT_EQ(r.err, "Gleitkommaüberlauf.\n") << args;
  }
}

TEST_F(CliTest, RunThatCanNoLongerChangeExitsWithThree) {
  const Result r = run("--quiet 40");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(withoutTime(r.out), "1.84467440737E19\t34.1211257254267\t6.59298943408726E21");
  EXPECT_NE(r.err.find("can no longer change"), std::string::npos) << r.err;
}

TEST_F(CliTest, OverflowJustBelowTwoToTheSixtyFour) {
  const Result r = run("--quiet 11347");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Gleitkommaüberlauf.\n");
  // En and Es of the failing report; the estimate of the one before it.
  EXPECT_EQ(withoutTime(r.out), "9.00698462395E18\t34.1211257254267\t1.18973149535597E4932");
}

TEST_F(CliTest, UsageErrors) {
  for (const char* args : {"", "--bogus 5", "1 2", "--stop-at", "--stop-at x 5", "-5"}) {
    const Result r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.out, "") << args;
    EXPECT_NE(r.err.find("usage: reihe-cli"), std::string::npos) << args;
  }
  const Result help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: reihe-cli", 0), 0u);
}

TEST_F(CliTest, DecimalSeparatorFollowsTheLocale) {
  // A German locale compiled for this test alone, so the system needs none installed.
  const std::string build =
      "localedef -i de_DE -f UTF-8 " + (dir_ / "de_DE.UTF-8").string() + " >/dev/null 2>&1";
  if (std::system(build.c_str()) != 0 && !fs::exists(dir_ / "de_DE.UTF-8")) {
    FAIL() << "localedef could not build de_DE.UTF-8";
  }
  const std::string locpath = "LOCPATH=" + dir_.string();
  EXPECT_EQ(lines(run("--quiet 1", locpath + " LC_ALL=de_DE.UTF-8").out).at(0).substr(0, 9),
            "   2\t1,5\t");
  EXPECT_EQ(
      lines(run("--quiet 1", locpath + " LC_ALL= LC_NUMERIC=de_DE.UTF-8").out).at(0).substr(0, 9),
      "   2\t1,5\t");
  EXPECT_EQ(lines(run("--quiet 1", "LC_ALL=C").out).at(0).substr(0, 9), "   2\t1.5\t");
}

}  // namespace
