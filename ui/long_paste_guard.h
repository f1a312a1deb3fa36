#pragma once
// The input box's guard against a huge paste. A line edit keeps one undo step for
// every character it inserts and lays out its whole text: megabytes pasted took
// seconds and hundreds of megabytes, for a box that shows a dozen characters. A
// paste, middle click or drop that would make the text longer than
// kLongestShownInput is taken instead as the integer parse takes the whole text
// (series::compactInput): "000…015" becomes "15", and a text that is no number
// stays none.

#include <QObject>

class QContextMenuEvent;
class QLineEdit;

class LongPasteGuard : public QObject {
 public:
  // Characters; a paste as long is taken in a blink.
  static constexpr qsizetype kLongestShownInput = qsizetype{1} << 16;

  // Watches `box`, which owns the guard.
  explicit LongPasteGuard(QLineEdit* box);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Puts `inserted` in place of the selection (or at `at`, the cursor without one)
  // where the text would grow beyond the bound; false where the box may take it
  // itself.
  bool takeLong(const QString& inserted, int at);
  bool takeLong(const QString& inserted);
  // The box's own menu, its "Paste" through takeLong().
  bool showContextMenu(const QContextMenuEvent& event);

  QLineEdit* box_;
};
