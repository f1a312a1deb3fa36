#pragma once
// A view that shows nothing, for timing the run alone.

#include "series/run/run_view.h"

class NullView : public series::RunView {
 public:
  double clockMs() override { return 0; }
  std::string text(series::Box) const override { return {}; }
  void setText(series::Box, std::string_view) override {}
  std::string decimalSeparator() const override { return "."; }
  void dispatchPendingEvents(const series::Progress& shown) override { lastN = shown.n; }
  void showMessage(std::string_view) override {}
  // false: as `reihe-cli --quiet` runs, report points passed over in bulk.
  bool seesEveryReport() const override { return everyReport; }

  std::uint64_t lastN = 0;
  bool everyReport = true;
};
