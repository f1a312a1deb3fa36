#include "ui/form_run_view.h"

#include <QCoreApplication>

#include "series/run/at_once_note.h"
#include "series/run/run_clock.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"

FormRunView::FormRunView(TForm1& form, std::function<double()> clockMs, series::Pace pace)
    : form_(form),
      clockMs_(std::move(clockMs)),
      pace_(pace),
      refresh_(series::steadyClockMs),
      startedMs_(series::steadyClockMs()) {
  paintBoxes(false);
}

FormRunView::~FormRunView() { paintBoxes(true); }

bool FormRunView::refreshDue() { return refresh_.due(); }

std::string FormRunView::text(series::Box box) const {
  return form_.box(box)->text().toStdString();
}

void FormRunView::setText(series::Box box, std::string_view text) {
  form_.box(box)->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string FormRunView::decimalSeparator() const { return form_.decimalSeparator(); }

void FormRunView::dispatchPendingEvents(const series::Progress& shown) {
  shownN_ = shown.n;
  const bool due = refreshDue();
  if (due) {
    paintBoxes(true);  // repaints what the reports since the last painting wrote
    refresh_.shown();
  }
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (due) paintBoxes(false);
}

void FormRunView::showMessage(std::string_view text) {
  paintBoxes(true);
  MessageBoxes::current().message(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), atOnceNote());
}

QString FormRunView::atOnceNote() const {
  // Step by step the window is as it always was; a rejected input has no run.
  if (pace_ != series::Pace::FastForward || shownN_ == 0) return {};
  const double ms = series::steadyClockMs() - startedMs_;
  const std::string separator = form_.decimalSeparator();
  return QString::fromStdString(
      series::atOnceNote({ms, shownN_, form_.termsPerSecond(), separator}));
}

void FormRunView::paintBoxes(bool paint) {
  // While a box takes no updates its text still changes; enabling them again
  // repaints it.
  for (const series::Box box :
       {series::Box::En, series::Box::Es, series::Box::Eungefaehr, series::Box::EZeit}) {
    form_.box(box)->setUpdatesEnabled(paint);
  }
}
