#pragma once
// The run's surroundings on a terminal: the boxes are strings, and the reports go
// out in the chosen output format (--format).

#include <cstdint>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/line_writer.h"
#include "cli/output_format.h"
#include "series/run/box_texts.h"
#include "series/run/errors.h"
#include "series/run/run_view.h"
#include "series/run/series_run.h"

namespace cli {

class ConsoleView : public series::RunView {
 public:
  // Reports go to `format`; `out` is where it writes; `stopRequested` is the run's
  // "Stop", pressed by --stop-at, by a failed write and by a caught signal.
  ConsoleView(const Options& options, std::string decimalSeparator, OutputFormat& format,
              const LineWriter& out, bool& stopRequested);

  double clockMs() override;
  std::string text(series::Box box) const override { return boxes_[box]; }
  void setText(series::Box box, std::string_view text) override { boxes_[box] = text; }
  std::string decimalSeparator() const override { return separator_; }
  void dispatchPendingEvents(const series::Progress& shown) override;
  void showMessage(std::string_view text) override { message_.assign(text); }
  // Without --quiet or --every every report is a line; with --every the run passes
  // the points between two printed ones in bulk, with --quiet all but the last.
  bool seesEveryReport() const override { return !quiet_ && every_ == 1; }
  // A caught signal asks for a report, so that a quiet run stops there too.
  bool refreshDue() override;
  std::uint64_t reportWantedAt() const override;

  // The last message the run showed.
  const std::string& message() const { return message_; }

  // The end of the run, printed after it returned: the last report unless it is out
  // already, then what ends the output of `outcome`.
  void printEnd(series::RunOutcome outcome);
  // The same after EOverflow.
  void printOverflow(const series::EOverflow& failure);

 private:
  std::string boxesLine() const;
  void printLastReport();
  // The n of the next report point --every prints; UINT64_MAX for none.
  std::uint64_t nextPrintedN() const;

  series::BoxTexts boxes_;
  std::string separator_;
  bool quiet_;
  std::uint64_t every_;
  std::optional<std::uint64_t> stopAt_;
  OutputFormat& format_;
  const LineWriter& out_;
  bool& stopRequested_;
  std::uint64_t shownPoints_ = 0;  // the number of the last report point shown
  std::optional<Report> last_;
  bool lastPrinted_ = false;
  std::string message_;
};

}  // namespace cli
