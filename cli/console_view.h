#pragma once
// The run's surroundings on a terminal: the boxes are strings, every report is a
// line of their texts separated by TABs.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "series/run_view.h"

namespace cli {

class ConsoleView : public series::RunView {
 public:
  ConsoleView(std::string bound, std::string decimalSeparator, bool quiet,
              std::optional<std::uint64_t> stopAt, bool& stopRequested, std::FILE* out);

  int secondsOfDay() override;
  std::string text(series::Box box) const override;
  void setText(series::Box box, std::string_view text) override;
  std::string decimalSeparator() const override { return separator_; }
  void dispatchPendingEvents(const series::Progress& shown) override;
  void showMessage(std::string_view) override {}
  // Without --quiet every report is a line; with it, only the last one matters.
  bool seesEveryReport() const override { return !quiet_; }
  std::uint64_t reportWantedAt() const override;

  // En, Es, Eungefaehr and EZeit as they stand now.
  std::string boxesLine() const;
  // The line of the last report (printed at the end under --quiet).
  const std::string& lastReportLine() const { return lastReport_; }

 private:
  std::array<std::string, 5> boxes_;
  std::string separator_;
  bool quiet_;
  std::optional<std::uint64_t> stopAt_;
  bool& stopRequested_;
  std::FILE* out_;
  std::string lastReport_;
};

}  // namespace cli
