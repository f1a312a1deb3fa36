#include "ui/message_boxes.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "ui/Unit1.h"
#include "ui/app_title.h"

namespace {

// What a title bar takes beside its caption: the window's icon and three buttons,
// on both sides where the caption is centred.
constexpr int kTitleBarChrome = 200;
// A note below the text reads in lines of about this many characters, not in a
// narrow column.
constexpr int kNoteLineCharacters = 48;

// A dialog's frame: caption, system menu and close button, no minimise or
// maximise. Customised, so that no platform adds its defaults to these.
constexpr Qt::WindowFlags kDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The window the box belongs to: the active one, else the main window, so that the
// window manager treats the box as that window's dialog even while the program is
// in the background.
QWidget* owner() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  return Form1;
}

// A message box that opens in the middle of the screen rather than over its parent,
// wide enough for its caption in the title bar.
class ScreenCentredBox : public QMessageBox {
 public:
  ScreenCentredBox(Icon icon, const QString& text)
      : QMessageBox(icon, applicationTitle(), text, QMessageBox::NoButton, owner()) {
    setWindowModality(Qt::ApplicationModal);
    // Set last: QMessageBox adds its own hints to those it is given, and a change of
    // modality sets them anew.
    setWindowFlags(kDialogFrame);
    // A plain "OK": the standard button would carry the style's check-mark icon.
    QPushButton* ok = addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    setEscapeButton(ok);
    setDefaultButton(ok);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    widen();
    QMessageBox::showEvent(event);
    if (QScreen* s = screen()) {
      const QRect area = s->availableGeometry();
      move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
  }

 private:
  // Wide enough for the caption in the title bar, and for a note's lines.
  // QMessageBox sizes itself to its layout each time it lays itself out: a strut
  // across the layout holds the width, where a fixed size of ours would race
  // with its own.
  void widen() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid || strut_) return;
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);  // as most window managers draw it
    const QMargins margins = grid->contentsMargins();
    const int forCaption = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) +
                           kTitleBarChrome - margins.left() - margins.right();
    const int forNote =
        informativeText().isEmpty() ? 0 : fontMetrics().averageCharWidth() * kNoteLineCharacters;
    const int width = std::max(forCaption, forNote);
    strut_ = new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addItem(strut_, grid->rowCount(), 0, 1, grid->columnCount());
  }

  QSpacerItem* strut_ = nullptr;  // owned by the layout
};

MessageBoxes realBoxes;
MessageBoxes* installed = nullptr;

void showBox(QMessageBox::Icon icon, const QString& text, const QString& detail = {}) {
  ScreenCentredBox box(icon, text);
  box.setInformativeText(detail);
  box.exec();
}

}  // namespace

void MessageBoxes::message(const QString& text, const QString& detail) {
  showBox(QMessageBox::NoIcon, text, detail);
}

void MessageBoxes::error(const QString& text) { showBox(QMessageBox::Critical, text); }

MessageBoxes& MessageBoxes::current() { return installed ? *installed : realBoxes; }

void MessageBoxes::install(MessageBoxes* boxes) { installed = boxes; }
