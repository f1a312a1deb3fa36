// reihe-cli: the run of the window's "Rechne" on the command line, for scripts and checks.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/console_view.h"
#include "cli/line_writer.h"
#include "cli/signals.h"
#include "series/numbers/parse.h"
#include "series/run/decimal_separator.h"
#include "series/run/errors.h"
#include "series/run/series_run.h"
#include "series/run/texts.h"
#if REIHE_WITH_HARMONIC
#include "cli/comparison.h"
#include "cli/whole_file.h"
#include "harmonic/plot_svg.h"
#endif

namespace {

enum ExitCode {
  kOk = 0,
  kOverflow = 1,
  kRejected = 2,
  kUsageError = 2,
  kFrozen = 3,
  kWriteFailed = 4
};

void sayError(const std::string& text) { std::fprintf(stderr, "reihe-cli: %s\n", text.c_str()); }

// Writes out what is left; a caught signal or a failed write decides the end
// before the run's own status does.
int finish(cli::LineWriter& out, int status, const std::string& error = "") {
  out.flush();
  if (const int signal = cli::caughtSignal()) cli::dieOf(signal);
  if (const int e = out.error()) {
    sayError(std::string("cannot write the output: ") + std::strerror(e));
    return kWriteFailed;
  }
  if (!error.empty()) sayError(error);
  return status;
}

#if REIHE_WITH_HARMONIC
// The bound of a run that was not rejected.
std::int32_t boundOf(const cli::Options& options) { return series::parseInt32(options.bound); }

void printComparison(cli::LineWriter& out, const cli::Options& options,
                     std::optional<std::uint64_t> finishingN) {
  for (const std::string& line : cli::comparisonLines(boundOf(options), finishingN, options.format,
                                                      series::localeDecimalSeparator())) {
    out.line(line);
  }
}

// --table: each line goes out as it is computed, so that a range of any size runs
// in little memory and a signal or a failed write ends it at the next line.
int printTable(cli::LineWriter& out, const cli::Options& options) {
  const auto [from, to] = *options.table;
  if (const auto header = cli::tableHeader(options.format)) out.line(*header);
  for (std::int64_t a = from; a <= to && out.error() == 0 && cli::caughtSignal() == 0; ++a) {
    out.line(cli::tableLine(static_cast<std::int32_t>(a), options.format));
  }
  return finish(out, kOk);
}

// --plot: the picture instead of the run's reports, in place of the file only once
// it is complete.
int writePlot(cli::LineWriter& out, const cli::Options& options) {
  std::int32_t a;
  try {
    a = boundOf(options);
  } catch (const series::EConvertError&) {
    return finish(out, kRejected, std::string(series::texts::kRejected));
  }
  const std::string svg = harmonic::plotSvg(a, series::localeDecimalSeparator());
  if (cli::caughtSignal() != 0) return finish(out, kOk);
  const int error = cli::writeWholeFile(*options.plotFile, svg);
  if (error != 0 && cli::caughtSignal() == 0) {
    return finish(out, kWriteFailed,
                  "cannot write " + *options.plotFile + ": " + std::strerror(error));
  }
  return finish(out, kOk);
}
#endif

}  // namespace

int main(int argc, char** argv) {
  cli::catchInterrupts();
  // Past the file-size limit a write fails (EFBIG) and ends the output as any failed
  // write does, in place of the signal's core dump with half a line.
  std::signal(SIGXFSZ, SIG_IGN);
  cli::LineWriter out(STDOUT_FILENO);
  cli::Options options;
  try {
    options = cli::parseOptions(argc, argv);
  } catch (const cli::UsageError& e) {
    // The synopsis and where the rest is: the message stays in sight.
    const std::string_view usage = cli::kHelpText;
    std::fprintf(stderr, "reihe-cli: %s\n%.*sTry 'reihe-cli --help' for the options.\n",
                 e.message.c_str(), static_cast<int>(usage.find('\n') + 1), usage.data());
    return kUsageError;
  }
  if (options.help) {
    out.lines(cli::kHelpText);
    return finish(out, kOk);
  }
  if (options.version) {
    out.line("reihe-cli " REIHE_VERSION);
    return finish(out, kOk);
  }
#if REIHE_WITH_HARMONIC
  if (options.table) return printTable(out, options);
  if (options.plotFile) return writePlot(out, options);
#else
  if (options.compare || options.table || options.plotFile) {
    sayError("--compare, --table and --plot need MPFR, which this build has not");
    return kUsageError;
  }
#endif

  bool stopRequested = false;
  cli::ConsoleView view(options, series::localeDecimalSeparator(), out, stopRequested);
  series::RunOutcome outcome;
  try {
    outcome = series::runSeries(view, stopRequested, options.pace).outcome;
  } catch (const series::EOverflow& e) {
    if (out.error() == 0 && cli::caughtSignal() == 0) {
      view.printOverflow(e);
#if REIHE_WITH_HARMONIC
      if (options.compare) printComparison(out, options, std::nullopt);
#endif
    }
    return finish(out, kOverflow, series::errorBoxText(e.what()));
  }
  // A run stopped by a signal or a failed write prints nothing more.
  if (out.error() != 0 || cli::caughtSignal() != 0) return finish(out, kOk);
  view.printEnd(outcome);
#if REIHE_WITH_HARMONIC
  if (options.compare && outcome != series::RunOutcome::Rejected) {
    printComparison(out, options,
                    outcome == series::RunOutcome::Finished
                        ? std::optional<std::uint64_t>(view.lastReportN())
                        : std::nullopt);
  }
#endif
  switch (outcome) {
    case series::RunOutcome::Rejected:
      return finish(out, kRejected, view.message());
    case series::RunOutcome::Finished:
    case series::RunOutcome::Stopped:
      return finish(out, kOk);
    case series::RunOutcome::Frozen:
      // The run's message: s no longer grows, a is never reached.
      return finish(out, kFrozen, view.message());
  }
  return finish(out, kOk);
}
