#include "ui/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "ui/app_title.h"

namespace {

// A message box that opens in the middle of the screen rather than over its parent.
class ScreenCentredBox : public QMessageBox {
 public:
  ScreenCentredBox(Icon icon, const QString& text)
      : QMessageBox(icon, applicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow()) {
    setWindowModality(Qt::ApplicationModal);
    setEscapeButton(QMessageBox::Ok);
    setDefaultButton(QMessageBox::Ok);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (QScreen* s = screen()) {
      const QRect area = s->availableGeometry();
      move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
  }
};

MessageBoxes realBoxes;
MessageBoxes* installed = nullptr;

void showBox(QMessageBox::Icon icon, const QString& text) {
  ScreenCentredBox box(icon, text);
  box.exec();
}

}  // namespace

void MessageBoxes::message(const QString& text) { showBox(QMessageBox::NoIcon, text); }

void MessageBoxes::error(const QString& text) { showBox(QMessageBox::Critical, text); }

MessageBoxes& MessageBoxes::current() { return installed ? *installed : realBoxes; }

void MessageBoxes::install(MessageBoxes* boxes) { installed = boxes; }
