#pragma once
// The run's surroundings in the window: the boxes are the form's edit boxes, events
// are dispatched by Qt, messages go to the message box.

#include <QString>
#include <cstdint>
#include <functional>

#include "series/run/refresh_throttle.h"
#include "series/run/run_view.h"
#include "series/run/series_run.h"

class TForm1;

class FormRunView : public series::RunView {
 public:
  FormRunView(TForm1& form, std::function<double()> clockMs, series::Pace pace);
  // Paints the boxes as the run left them.
  ~FormRunView() override;

  double clockMs() override { return clockMs_(); }
  std::string text(series::Box box) const override;
  void setText(series::Box box, std::string_view text) override;
  std::string decimalSeparator() const override;
  // Every report writes the boxes and dispatches events, so that "Stop" takes
  // effect at the next report; the boxes are painted at most about 60 times a
  // second, however fast the reports come.
  void dispatchPendingEvents(const series::Progress& shown) override;
  void showMessage(std::string_view text) override;
  // Step by step every report point is written; the fast run passes over the
  // ones between two paintings.
  bool seesEveryReport() const override { return pace_ == series::Pace::StepByStep; }
  bool refreshDue() override;

 private:
  void paintBoxes(bool paint);
  // After a run at once: what it did instead of adding the terms.
  QString atOnceNote() const;

  TForm1& form_;
  std::function<double()> clockMs_;
  series::Pace pace_;
  series::RefreshThrottle refresh_;
  double startedMs_;          // on the steady clock
  std::uint64_t shownN_ = 0;  // the n of the last report shown, 0 for none
};
