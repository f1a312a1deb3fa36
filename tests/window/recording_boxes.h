#pragma once
// Boxes for the window tests: every box is recorded and answered at once.

#include <QStringList>
#include <functional>

#include "ui/message_boxes.h"

class RecordingBoxes : public MessageBoxes {
 public:
  RecordingBoxes() { MessageBoxes::install(this); }
  ~RecordingBoxes() override { MessageBoxes::install(nullptr); }
  void message(const QString& text, const QString& detail) override {
    messages << text;
    details << detail;
    if (onMessage) onMessage(text);
  }
  void error(const QString& text) override { errors << text; }

  QStringList messages;
  QStringList details;  // one for each message, empty for none
  QStringList errors;
  // Called after each message is recorded, before the run goes on.
  std::function<void(const QString&)> onMessage;
};
