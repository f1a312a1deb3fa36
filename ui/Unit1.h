#pragma once
// The main window: the question, the input box for a, "Rechne" and "Stop", and the
// four boxes a run writes.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "series/run/run_view.h"
#include "series/run/series_run.h"
#include "ui_Unit1.h"

class QLineEdit;

// Set by "Stop", cleared by each run, tested by the run before every step.
extern bool StopRequested;

class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  void Button1Click();
  void Button2Click();

  bool runActive() const { return runActive_; }
  QLineEdit* box(series::Box box) const;
  std::string decimalSeparator() const { return decimalSeparator_; }
  // The clock of the runs' elapsed time, in milliseconds (tests set it).
  void setClock(std::function<double()> clockMs) { clockMs_ = std::move(clockMs); }
  // How the runs get from report to report: every step (the default), or the
  // answer at once (--fast).
  void setPace(series::Pace pace) { pace_ = pace; }
  series::Pace pace() const { return pace_; }
  // The threads a run step by step adds its terms on: every core the process may
  // use, unless told (--threads).
  void setThreads(int threads);
  int threads() const { return threads_; }
  // Terms a second step by step here on those threads, measured when first asked
  // (tests set it).
  double termsPerSecond();
  void setTermsPerSecond(double termsPerSecond) { termsPerSecond_ = termsPerSecond; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void readDecimalSeparator();
  void moveToDesignedPosition();
  void fitToFrame();

  bool runActive_ = false;
  QSize fittedFrame_{-1, -1};  // the frame last fitted to; invalid before the first
  std::string decimalSeparator_ = ".";
  std::function<double()> clockMs_;
  series::Pace pace_ = series::Pace::StepByStep;
  int threads_;
  std::optional<double> termsPerSecond_;
};

extern TForm1* Form1;
