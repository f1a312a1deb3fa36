// reihe-cli: the run of the window's "Rechne" on the command line, for scripts and checks.
#include <cstdio>

#include "cli/cli_options.h"
#include "cli/console_view.h"
#include "series/decimal_separator.h"
#include "series/errors.h"
#include "series/series_run.h"
#include "series/texts.h"

namespace {

enum ExitCode { kOk = 0, kOverflow = 1, kRejected = 2, kUsage = 2, kFrozen = 3 };

void printLine(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main(int argc, char** argv) {
  cli::Options options;
  try {
    options = cli::parseOptions(argc, argv);
  } catch (const cli::UsageError& e) {
    std::fprintf(stderr, "reihe-cli: %s\n%s", e.message.c_str(), cli::kUsage);
    return kUsage;
  }
  if (options.help) {
    std::fputs(cli::kUsage, stdout);
    return kOk;
  }

  bool stopRequested = false;
  cli::ConsoleView view(options.bound, series::localeDecimalSeparator(), options.quiet, options.stopAt,
                        stopRequested, stdout);
  series::RunOutcome outcome;
  try {
    outcome = series::runSeries(view, stopRequested);
  } catch (const series::EOverflow& e) {
    printLine(view.boxesLine());
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", series::errorBoxText(e.what()).c_str());
    return kOverflow;
  }

  switch (outcome) {
    case series::RunOutcome::Rejected:
      std::fprintf(stderr, "%s\n", std::string(series::texts::kRejected).c_str());
      return kRejected;
    case series::RunOutcome::Finished:
      if (options.quiet) printLine(view.lastReportLine());
      printLine(view.text(series::Box::Eungefaehr));
      printLine(std::string(series::texts::kFinished));
      return kOk;
    case series::RunOutcome::Stopped:
      if (options.quiet) printLine(view.lastReportLine());
      return kOk;
    case series::RunOutcome::Frozen:
      // A window would wait here for "Stop"; a script is better told.
      if (options.quiet) printLine(view.lastReportLine());
      std::fflush(stdout);
      std::fputs("reihe-cli: n has reached 2^64 and stops growing; the run can no longer change\n",
                 stderr);
      return kFrozen;
  }
  return kOk;
}
