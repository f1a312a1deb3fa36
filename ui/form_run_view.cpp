#include "ui/form_run_view.h"

#include <QCoreApplication>
#include <chrono>

#include "ui/Unit1.h"
#include "ui/message_boxes.h"

namespace {

double steadyMs() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

FormRunView::FormRunView(TForm1& form, std::function<int()> clock, series::Pace pace)
    : form_(form), clock_(std::move(clock)), pace_(pace), refresh_(steadyMs) {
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

void FormRunView::dispatchPendingEvents(const series::Progress&) {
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
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void FormRunView::paintBoxes(bool paint) {
  // While a box takes no updates its text still changes; enabling them again
  // repaints it.
  for (const series::Box box :
       {series::Box::En, series::Box::Es, series::Box::Eungefaehr, series::Box::EZeit}) {
    form_.box(box)->setUpdatesEnabled(paint);
  }
}
