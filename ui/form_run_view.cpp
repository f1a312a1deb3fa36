#include "ui/form_run_view.h"

#include <QCoreApplication>

#include "ui/Unit1.h"
#include "ui/message_boxes.h"

namespace {
constexpr qint64 kRefreshMs = 16;
}

FormRunView::FormRunView(TForm1& form, std::function<int()> clock)
    : form_(form), clock_(std::move(clock)) {
  sinceShown_.start();
}

bool FormRunView::refreshDue() { return sinceShown_.hasExpired(kRefreshMs); }

std::string FormRunView::text(series::Box box) const {
  return form_.box(box)->text().toStdString();
}

void FormRunView::setText(series::Box box, std::string_view text) {
  form_.box(box)->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string FormRunView::decimalSeparator() const { return form_.decimalSeparator(); }

void FormRunView::dispatchPendingEvents(const series::Progress&) {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  sinceShown_.restart();
}

void FormRunView::showMessage(std::string_view text) {
  MessageBoxes::current().message(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}
