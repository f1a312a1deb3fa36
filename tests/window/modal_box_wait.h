#pragma once
// Answering the program's modal boxes in a test: a box runs its own event loop
// until it is closed, so the test finds it from a timer.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <utility>

// Calls `answer` once, with the first modal message box on the screen for which
// `ready` holds (the first one at all without `ready`). The looking ends with
// `context`, should no box open.
inline void whenBoxOpens(QObject* context, std::function<void(QMessageBox*)> answer,
                         std::function<bool(QMessageBox*)> ready = nullptr) {
  auto* poll = new QTimer(context);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll,
                   [poll, answer = std::move(answer), ready = std::move(ready)] {
                     auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                     if (!box || !box->isVisible() || (ready && !ready(box))) return;
                     poll->stop();
                     poll->deleteLater();
                     answer(box);
                   });
  poll->start();
}
