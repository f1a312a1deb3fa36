#pragma once
// A view for the engine's tests: boxes in memory, a clock that returns what the
// test sets, every report and message recorded.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "series/run/box_texts.h"
#include "series/run/run_view.h"

namespace testing_support {

struct ReportRecord {
  std::uint64_t n;
  double s;
  std::string En, Es, Eungefaehr, EZeit;
};

class FakeView : public series::RunView {
 public:
  explicit FakeView(std::string_view input = "40") : boxes(input) {}

  double clockMs() override { return clock ? clock() : 0; }
  std::string text(series::Box b) const override { return boxes[b]; }
  void setText(series::Box b, std::string_view t) override { box(b).assign(t); }
  std::string decimalSeparator() const override { return separator; }
  void dispatchPendingEvents(const series::Progress& shown) override {
    reports.push_back({shown.n, shown.s, text(series::Box::En), text(series::Box::Es),
                       text(series::Box::Eungefaehr), text(series::Box::EZeit)});
    if (onReport) onReport(reports.back());
  }
  void showMessage(std::string_view t) override { messages.emplace_back(t); }
  bool seesEveryReport() const override { return everyReport; }
  bool refreshDue() override { return refresh && refresh(); }
  std::uint64_t reportWantedAt() const override { return wantedAt; }

  std::string& box(series::Box b) { return boxes[b]; }

  series::BoxTexts boxes;
  std::string separator = ".";
  std::function<double()> clock;                      // milliseconds
  std::function<void(const ReportRecord&)> onReport;  // e.g. press "Stop"
  bool everyReport = true;
  std::function<bool()> refresh;
  std::uint64_t wantedAt = UINT64_MAX;
  std::vector<ReportRecord> reports;
  std::vector<std::string> messages;
};

}  // namespace testing_support
