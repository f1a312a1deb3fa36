#include "cli/console_view.h"

#include "cli/raw_format.h"
#include "cli/signals.h"
#include "series/engine/report_points.h"
#include "series/run/errors.h"
#include "series/run/local_clock.h"

namespace cli {

using series::Box;
namespace rp = series::report_points;

namespace {

bool isReportPoint(std::uint64_t n) { return n >= 1 && rp::point(rp::countUpTo(n)) == n; }

}  // namespace

ConsoleView::ConsoleView(const Options& options, std::string decimalSeparator, LineWriter& out,
                         bool& stopRequested)
    : separator_(std::move(decimalSeparator)),
      quiet_(options.quiet),
      every_(options.every),
      format_(options.format),
      stopAt_(options.stopAt),
      out_(out),
      stopRequested_(stopRequested) {
  boxes_[static_cast<int>(Box::Ea)] = options.bound;
}

int ConsoleView::secondsOfDay() { return series::localSecondsOfDay(); }

std::string ConsoleView::text(Box box) const { return boxes_[static_cast<int>(box)]; }

void ConsoleView::setText(Box box, std::string_view text) {
  boxes_[static_cast<int>(box)].assign(text);
}

std::string ConsoleView::boxesLine() const {
  return text(Box::En) + '\t' + text(Box::Es) + '\t' + text(Box::Eungefaehr) + '\t' +
         text(Box::EZeit);
}

void ConsoleView::dispatchPendingEvents(const series::Progress& shown) {
  last_ = Shown{shown, boxesLine()};
  lastPrinted_ = false;
  // The finish is no report point: it waits for the end, as the last report.
  if (!quiet_ && isReportPoint(shown.n) && rp::countUpTo(shown.n) % every_ == 0) {
    print(*last_);
    lastPrinted_ = true;
  }
  if (stopAt_ && shown.n >= *stopAt_) stopRequested_ = true;
  if (out_.error() != 0 || caughtSignal() != 0) stopRequested_ = true;
}

bool ConsoleView::refreshDue() { return caughtSignal() != 0; }

std::uint64_t ConsoleView::reportWantedAt() const { return stopAt_.value_or(UINT64_MAX); }

void ConsoleView::print(const Shown& report) {
  if (format_ == Format::Text) {
    out_.line(report.line);
    return;
  }
  const series::Progress& p = report.numbers;
  printRaw(p.n, p.s, raw18(p.estimate), std::to_string(p.elapsedSeconds));
}

void ConsoleView::printRaw(std::uint64_t n, double s, std::string estimate, std::string seconds) {
  const RawReport raw{n, s, std::move(estimate), std::move(seconds)};
  printRawLine(format_ == Format::Csv ? csvLine(raw) : jsonLine(raw));
}

void ConsoleView::printOutcome(const char* word) {
  printRawLine(format_ == Format::Csv ? csvOutcome(word) : jsonOutcome(word));
}

void ConsoleView::printRawLine(const std::string& line) {
  if (format_ == Format::Csv && !headerPrinted_) out_.line(kCsvHeader);
  headerPrinted_ = true;
  out_.line(line);
}

void ConsoleView::printEnd(series::RunOutcome outcome) {
  if (outcome == series::RunOutcome::Rejected) return;
  if (last_ && !lastPrinted_) print(*last_);
  lastPrinted_ = true;
  if (format_ == Format::Text) {
    if (outcome == series::RunOutcome::Finished) {
      out_.line(text(Box::Eungefaehr));  // the exact n, copied there
      out_.line(message_);               // "Fertig"
    }
    return;
  }
  switch (outcome) {
    case series::RunOutcome::Finished:
      printOutcome("finished");
      break;
    case series::RunOutcome::Stopped:
      printOutcome("stopped");
      break;
    case series::RunOutcome::Frozen:
      printOutcome("frozen");
      break;
    case series::RunOutcome::Rejected:
      break;
  }
}

void ConsoleView::printOverflow(const series::EOverflow& failure) {
  if (format_ == Format::Text) {
    out_.line(boxesLine());
    return;
  }
  if (last_ && !lastPrinted_) print(*last_);
  lastPrinted_ = true;
  printRaw(failure.n, failure.s, "", "");
  printOutcome("overflow");
}

}  // namespace cli
