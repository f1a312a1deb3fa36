// reihe-cli: the run of the window's "Rechne" on the command line, for scripts and checks.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/console_view.h"
#include "cli/line_writer.h"
#include "cli/mathematics.h"
#include "cli/out_of_memory.h"
#include "cli/output_format.h"
#include "cli/signals.h"
#include "cli/whole_file.h"
#include "series/engine/worker_threads.h"
#include "series/numbers/parse.h"
#include "series/run/decimal_separator.h"
#include "series/run/errors.h"
#include "series/run/series_run.h"
#include "series/run/texts.h"
#include "terminal/locale_charset.h"

namespace {

enum ExitCode {
  kOk = 0,
  kOverflow = 1,
  kRejected = 2,
  kUsageError = 2,
  kFrozen = 3,
  kWriteFailed = 4,  // and cli::kOutOfMemory, 5
};

// A message on standard error, in the terminal's charset.
void sayError(const std::string& text) {
  std::fputs(terminal::inLocaleCharset("reihe-cli: " + text + "\n").c_str(), stderr);
}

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

// The bound of a run that was not rejected.
std::int32_t boundOf(const cli::Options& options) { return series::parseInt32(options.bound); }

void printComparison(cli::OutputFormat& format, const cli::Options& options,
                     std::optional<std::uint64_t> finishingN) {
  format.comparison(
      cli::mathematics::compare(boundOf(options), finishingN, series::localeDecimalSeparator()));
}

// --table: each line goes out as it is computed, so that a range of any size runs
// in little memory and a signal or a failed write ends it at the next line.
int printTable(cli::LineWriter& out, cli::OutputFormat& format, const cli::Options& options) {
  const auto [from, to] = *options.table;
  const std::string separator = series::localeDecimalSeparator();
  format.tableHeader();
  for (std::int64_t a = from; a <= to && out.error() == 0 && cli::caughtSignal() == 0; ++a) {
    const auto bound = static_cast<std::int32_t>(a);
    format.tableLine(
        cli::mathematics::compare(bound, cli::mathematics::finishingNFor(bound), separator));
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
  const std::string svg = cli::mathematics::plotSvg(a, series::localeDecimalSeparator());
  if (cli::caughtSignal() != 0) return finish(out, kOk);
  const int error = cli::writeWholeFile(*options.plotFile, svg);
  if (error != 0 && cli::caughtSignal() == 0) {
    return finish(out, kWriteFailed,
                  "cannot write " + *options.plotFile + ": " + cli::whyNotWritten(error));
  }
  return finish(out, kOk);
}

// The run of "Rechne" with its reports, and the mathematics after it (--compare).
int runSeries(cli::LineWriter& out, cli::OutputFormat& format, const cli::Options& options) {
  bool stopRequested = false;
  cli::ConsoleView view(options, series::localeDecimalSeparator(), format, out, stopRequested);
  series::RunEnd end;
  try {
    end = series::runSeries(view, stopRequested, options.pace,
                            options.threads > 0 ? options.threads : series::usableCores());
  } catch (const series::EOverflow& e) {
    if (out.error() == 0 && cli::caughtSignal() == 0) {
      view.printOverflow(e);
      if (options.compare) printComparison(format, options, std::nullopt);
    }
    return finish(out, kOverflow, series::errorBoxText(e.what()));
  }
  // A run stopped by a signal or a failed write prints nothing more.
  if (out.error() != 0 || cli::caughtSignal() != 0) return finish(out, kOk);
  view.printEnd(end.outcome);
  if (options.compare && end.outcome != series::RunOutcome::Rejected) {
    printComparison(format, options,
                    end.outcome == series::RunOutcome::Finished
                        ? std::optional<std::uint64_t>(end.last.n)
                        : std::nullopt);
  }
  switch (end.outcome) {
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

// The message, the synopsis and where the rest is: the message stays in sight.
int usageError(const cli::UsageError& e) {
  const std::string_view help = cli::kHelpText;
  const std::string_view usage = help.substr(0, help.find('\n') + 1);
  sayError(e.message + "\n" + std::string(usage) + "Try 'reihe-cli --help' for the options.");
  return kUsageError;
}

bool needsMathematics(const cli::Options& options) {
  return options.compare || options.table || options.plotFile;
}

// What the command line asks for, done.
int runCommandLine(cli::LineWriter& out, int argc, char** argv) {
  cli::Options options;
  try {
    options = cli::parseOptions(argc, argv);
  } catch (const cli::UsageError& e) {
    return usageError(e);
  }
  if (options.help) {
    out.lines(terminal::inLocaleCharset(cli::kHelpText));
    return finish(out, kOk);
  }
  if (options.version) {
    out.line(terminal::inLocaleCharset("reihe-cli " REIHE_VERSION));
    return finish(out, kOk);
  }
  if (needsMathematics(options)) {
    if (const auto missing = cli::mathematics::missing()) {
      sayError(*missing);
      return kUsageError;
    }
  }
  const std::unique_ptr<cli::OutputFormat> format = cli::makeFormat(options.format, out);
  if (options.table) return printTable(out, *format, options);
  if (options.plotFile) return writePlot(out, options);
  return runSeries(out, *format, options);
}

}  // namespace

int main(int argc, char** argv) {
  cli::catchInterrupts();
  // Past the file-size limit a write fails (EFBIG) and ends the output as any failed
  // write does, in place of the signal's core dump with half a line.
  std::signal(SIGXFSZ, SIG_IGN);
  cli::LineWriter out(STDOUT_FILENO);
  cli::endOutOfMemoryAfter(out);
  cli::mathematics::endOnFailedAllocation();
  try {
    return runCommandLine(out, argc, argv);
  } catch (const std::bad_alloc&) {
    cli::endOutOfMemory();
  }
}
