#include "ui/long_paste_guard.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "series/numbers/parse.h"

namespace {

QString clipboardText(QClipboard::Mode mode) { return QGuiApplication::clipboard()->text(mode); }

// The line edit's "Paste": named so from Qt 6.5 on, before that known by the
// shortcut its text shows after a tab (in any language).
bool isPasteAction(const QAction& action) {
  if (action.objectName() == QStringLiteral("edit-paste")) return true;
  const QString shortcut = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
  return !shortcut.isEmpty() && action.text().section(QLatin1Char('\t'), 1) == shortcut;
}

}  // namespace

LongPasteGuard::LongPasteGuard(QLineEdit* box) : QObject(box), box_(box) {
  box->installEventFilter(this);
}

bool LongPasteGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != box_ || box_->isReadOnly()) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
      return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
             takeLong(clipboardText(QClipboard::Clipboard));
    case QEvent::MouseButtonRelease:  // the X11 selection, pasted by the middle button
      return static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
             QGuiApplication::clipboard()->supportsSelection() &&
             takeLong(clipboardText(QClipboard::Selection));
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!drop->mimeData()->hasText() ||
          !takeLong(drop->mimeData()->text(), box_->cursorPositionAt(drop->position().toPoint())))
        return false;
      drop->acceptProposedAction();
      return true;
    }
    case QEvent::ContextMenu:
      return showContextMenu(*static_cast<QContextMenuEvent*>(event));
    default:
      return false;
  }
}

bool LongPasteGuard::takeLong(const QString& inserted) {
  return takeLong(inserted, box_->cursorPosition());
}

bool LongPasteGuard::takeLong(const QString& inserted, int at) {
  const QString text = box_->text();
  const qsizetype from = box_->hasSelectedText() ? box_->selectionStart() : at;
  const qsizetype replaced = box_->hasSelectedText() ? box_->selectionLength() : 0;
  if (text.size() - replaced + inserted.size() <= kLongestShownInput) return false;
  const QString whole = text.left(from) + inserted + text.mid(from + replaced);
  box_->setText(QString::fromStdString(
      series::compactInput(whole.toStdString(), static_cast<std::size_t>(kLongestShownInput))));
  return true;
}

bool LongPasteGuard::showContextMenu(const QContextMenuEvent& event) {
  const QString pasted = clipboardText(QClipboard::Clipboard);
  if (pasted.size() <= kLongestShownInput) return false;  // the box's own menu
  QMenu* menu = box_->createStandardContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* action : menu->actions()) {
    if (!isPasteAction(*action)) continue;
    action->disconnect();
    connect(action, &QAction::triggered, this, [this] {
      if (!takeLong(clipboardText(QClipboard::Clipboard))) box_->paste();  // changed since
    });
  }
  menu->popup(event.globalPos());
  return true;
}
