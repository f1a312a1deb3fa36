#pragma once
// The run's surroundings on a terminal: the boxes are strings, every report is a
// line, of the boxes' texts separated by TABs or of the raw values (--format).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/line_writer.h"
#include "series/run/errors.h"
#include "series/run/run_view.h"
#include "series/run/series_run.h"

namespace cli {

class ConsoleView : public series::RunView {
 public:
  // Reports go to `out`; `stopRequested` is the run's "Stop", pressed by --stop-at,
  // by a failed write and by a caught signal.
  ConsoleView(const Options& options, std::string decimalSeparator, LineWriter& out,
              bool& stopRequested);

  int secondsOfDay() override;
  std::string text(series::Box box) const override;
  void setText(series::Box box, std::string_view text) override;
  std::string decimalSeparator() const override { return separator_; }
  void dispatchPendingEvents(const series::Progress& shown) override;
  void showMessage(std::string_view text) override { message_.assign(text); }
  // Without --quiet every report may be a line; with it, only the last one matters.
  bool seesEveryReport() const override { return !quiet_; }
  // A caught signal asks for a report, so that a quiet run stops there too.
  bool refreshDue() override;
  std::uint64_t reportWantedAt() const override;

  // The last message the run showed.
  const std::string& message() const { return message_; }
  // The n of the last report written; 0 for none.
  std::uint64_t lastReportN() const { return last_ ? last_->numbers.n : 0; }

  // The end of the run, printed after it returned: the last report unless it is out
  // already, then what ends the output of `outcome` (the final n and "Fertig" as
  // text, the outcome in the raw formats).
  void printEnd(series::RunOutcome outcome);
  // The same after EOverflow: as text, the boxes as they stand (En and Es of the
  // failing report); raw, the last whole report, the failing one without its
  // estimate and time, and the outcome.
  void printOverflow(const series::EOverflow& failure);

 private:
  struct Shown {
    series::Progress numbers;
    std::string line;  // the boxes' texts
  };

  std::string boxesLine() const;
  void print(const Shown& report);
  void printRaw(std::uint64_t n, double s, std::string estimate, std::string seconds);
  void printOutcome(const char* word);
  // One line of csv or json output; csv starts with its header.
  void printRawLine(const std::string& line);

  std::array<std::string, 5> boxes_;
  std::string separator_;
  bool quiet_;
  std::uint64_t every_;
  Format format_;
  std::optional<std::uint64_t> stopAt_;
  LineWriter& out_;
  bool& stopRequested_;
  std::optional<Shown> last_;
  bool lastPrinted_ = false;
  bool headerPrinted_ = false;
  std::string message_;
};

}  // namespace cli
