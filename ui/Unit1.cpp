#include "ui/Unit1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QShowEvent>

#include "series/local_clock.h"
#include "series/series_run.h"
#include "ui/application.h"
#include "ui/form_run_view.h"

bool StopRequested = false;
TForm1* Form1 = nullptr;

namespace {
constexpr QSize kDesignedOuterSize(684, 375);
}

TForm1::TForm1(QWidget* parent) : QWidget(parent), clock_(series::localSecondsOfDay) {
  setupUi(this);
  move(48, 148);  // where it was designed: the frame's top left, not centred
  // Labels size themselves to their text, whichever sans-serif stands in for the font.
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, guarded([this] { Button2Click(); }));
  readDecimalSeparator();
}

void TForm1::Button1Click() {
  // The run dispatches events at its reports; a click on "Rechne" then must not
  // start a second run inside the first.
  if (runActive_) return;
  runActive_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{runActive_};
  FormRunView view(*this, clock_);
  if (series::runSeries(view, StopRequested) == series::RunOutcome::Frozen) {
    // n has reached 2^64: nothing can change any more. The run goes on until
    // "Stop" or closing the window, waiting for events instead of spinning.
    while (!StopRequested) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

void TForm1::Button2Click() { StopRequested = true; }

QLineEdit* TForm1::box(series::Box box) const {
  switch (box) {
    case series::Box::Ea:
      return Ea;
    case series::Box::En:
      return En;
    case series::Box::Es:
      return Es;
    case series::Box::Eungefaehr:
      return Eungefaehr;
    case series::Box::EZeit:
      return EZeit;
  }
  return nullptr;
}

void TForm1::readDecimalSeparator() { decimalSeparator_ = locale().decimalPoint().toStdString(); }

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) readDecimalSeparator();
  QWidget::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The designed size is the outer one, frame included: once the frame is known,
  // give its width back from the client area.
  if (sizedToFrame_) return;
  sizedToFrame_ = true;
  resize(kDesignedOuterSize - (frameGeometry().size() - size()));
  move(48, 148);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing during a run ends the run at its next report; the program then ends
  // as the event loop finds its last window gone.
  if (runActive_) StopRequested = true;
  event->accept();
}
