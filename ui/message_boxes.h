#pragma once
// The program's two kinds of box. The real ones are modal Qt message boxes; tests
// install their own to see and answer the boxes without a person.

#include <QString>

class QWidget;

class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // No icon, one "OK", centred on the screen; returns when closed. A `detail`
  // stands below the text, smaller.
  virtual void message(const QString& text, const QString& detail = {});
  // The error (stop) icon, one "OK"; returns when closed.
  virtual void error(const QString& text);

  static MessageBoxes& current();
  // Installs `boxes` (not owned) in place of the real ones; nullptr restores them.
  static void install(MessageBoxes* boxes);
};
