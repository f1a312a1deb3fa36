#include "cli/console_view.h"

#include <algorithm>

#include "cli/signals.h"
#include "series/engine/report_points.h"
#include "series/run/errors.h"
#include "series/run/run_clock.h"

namespace cli {

using series::Box;
namespace rp = series::report_points;

ConsoleView::ConsoleView(const Options& options, std::string decimalSeparator, OutputFormat& format,
                         const LineWriter& out, bool& stopRequested)
    : boxes_(options.bound),
      separator_(std::move(decimalSeparator)),
      quiet_(options.quiet),
      every_(options.every),
      stopAt_(options.stopAt),
      format_(format),
      out_(out),
      stopRequested_(stopRequested) {}

double ConsoleView::clockMs() { return series::steadyClockMs(); }

std::string ConsoleView::boxesLine() const {
  return boxes_[Box::En] + '\t' + boxes_[Box::Es] + '\t' + boxes_[Box::Eungefaehr] + '\t' +
         boxes_[Box::EZeit];
}

void ConsoleView::dispatchPendingEvents(const series::Progress& shown) {
  last_ = Report{shown, boxesLine()};
  if (rp::isPoint(shown.n)) shownPoints_ = rp::countUpTo(shown.n);
  lastPrinted_ = false;
  // The finish is no report point: it waits for the end, as the last report.
  if (!quiet_ && rp::isPoint(shown.n) && rp::countUpTo(shown.n) % every_ == 0) {
    format_.report(*last_);
    lastPrinted_ = true;
  }
  if (stopAt_ && shown.n >= *stopAt_) stopRequested_ = true;
  if (out_.error() != 0 || caughtSignal() != 0) stopRequested_ = true;
}

bool ConsoleView::refreshDue() { return caughtSignal() != 0; }

std::uint64_t ConsoleView::reportWantedAt() const {
  const std::uint64_t stopAt = stopAt_.value_or(UINT64_MAX);
  return quiet_ ? stopAt : std::min(stopAt, nextPrintedN());
}

std::uint64_t ConsoleView::nextPrintedN() const {
  // The first multiple of every_ after the points shown, if there is such a point.
  const std::uint64_t multiples = shownPoints_ / every_ + 1;
  if (multiples > rp::kLast / every_) return UINT64_MAX;
  return rp::point(multiples * every_);
}

void ConsoleView::printLastReport() {
  if (last_ && !lastPrinted_) format_.report(*last_);
  lastPrinted_ = true;
}

void ConsoleView::printEnd(series::RunOutcome outcome) {
  if (outcome == series::RunOutcome::Rejected) return;
  printLastReport();
  format_.end(outcome, boxes_, message_);
}

void ConsoleView::printOverflow(const series::EOverflow& failure) {
  format_.overflow(lastPrinted_ ? std::nullopt : last_, boxesLine(), failure);
  lastPrinted_ = true;
}

}  // namespace cli
