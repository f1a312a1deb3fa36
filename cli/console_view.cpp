#include "cli/console_view.h"

#include "series/local_clock.h"

namespace cli {

using series::Box;

ConsoleView::ConsoleView(std::string bound, std::string decimalSeparator, bool quiet,
                         std::optional<std::uint64_t> stopAt, bool& stopRequested, std::FILE* out)
    : separator_(std::move(decimalSeparator)),
      quiet_(quiet),
      stopAt_(stopAt),
      stopRequested_(stopRequested),
      out_(out) {
  boxes_[static_cast<int>(Box::Ea)] = std::move(bound);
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
  lastReport_ = boxesLine();
  if (!quiet_) {
    std::fputs(lastReport_.c_str(), out_);
    std::fputc('\n', out_);
  }
  if (stopAt_ && shown.n >= *stopAt_) stopRequested_ = true;
}

std::uint64_t ConsoleView::reportWantedAt() const { return stopAt_.value_or(UINT64_MAX); }


}  // namespace cli
