#pragma once
// The run's surroundings in the window: the boxes are the form's edit boxes, events
// are dispatched by Qt, messages go to the message box.

#include <QElapsedTimer>
#include <functional>

#include "series/run_view.h"

class TForm1;

class FormRunView : public series::RunView {
 public:
  FormRunView(TForm1& form, std::function<int()> clock);

  int secondsOfDay() override { return clock_(); }
  std::string text(series::Box box) const override;
  void setText(series::Box box, std::string_view text) override;
  std::string decimalSeparator() const override;
  void dispatchPendingEvents(const series::Progress& shown) override;
  void showMessage(std::string_view text) override;
  // The boxes are repainted at most about 60 times a second; report points in
  // between are passed over.
  bool seesEveryReport() const override { return false; }
  bool refreshDue() override;

 private:
  TForm1& form_;
  std::function<int()> clock_;
  QElapsedTimer sinceShown_;
};
