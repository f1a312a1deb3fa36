#include "ui/Unit1.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QScopedValueRollback>
#include <QTimer>
#include <limits>

#include "series/engine/worker_threads.h"
#include "series/run/decimal_separator.h"
#include "series/run/run_clock.h"
#include "series/run/step_pace.h"
#include "ui/application.h"
#include "ui/form_run_view.h"
#include "ui/long_paste_guard.h"

bool StopRequested = false;
TForm1* Form1 = nullptr;

namespace {
constexpr QSize kDesignedOuterSize(684, 375);
// The frame's top left, in screen pixels: where it was designed, not centred.
constexpr QPoint kDesignedPosition(48, 148);
constexpr int kLastLookForFrameMs = 500;

// Qt's decimal separator for the locale the environment names for numbers, looked
// up in the C library's order.
std::string qtDecimalSeparator() {
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const QString locale = qEnvironmentVariable(name);
    if (!locale.isEmpty()) return QLocale(locale).decimalPoint().toStdString();
  }
  return ".";
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), clockMs_(series::steadyClockMs), threads_(series::usableCores()) {
  setupUi(this);
  moveToDesignedPosition();
  // Labels size themselves to their text, whichever sans-serif stands in for the font.
  for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
  // Pasted text is taken whole; the parse decides what it means. Beyond what the
  // box shows at once, it is taken as the parse takes it.
  Ea->setMaxLength(std::numeric_limits<int>::max());
  new LongPasteGuard(Ea);
  // Screen readers name each box by the label before it.
  Label2->setBuddy(Ea);
  Label4->setBuddy(En);
  Label3->setBuddy(Es);
  Label6->setBuddy(Eungefaehr);
  Label8->setBuddy(EZeit);
  // The title's aqua background is fixed, and so is its black text: a dark
  // palette's light text would hardly show on aqua.
  QPalette title = Label5->palette();
  title.setColor(QPalette::WindowText, Qt::black);
  Label5->setPalette(title);
  connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
  connect(Button2, &QPushButton::clicked, this, guarded([this] { Button2Click(); }));
  readDecimalSeparator();
}

void TForm1::Button1Click() {
  // The run dispatches events at its reports; a click on "Rechne" then must not
  // start a second run inside the first.
  if (runActive_) return;
  const QScopedValueRollback<bool> active(runActive_, true);
  FormRunView view(*this, clockMs_, pace_);
  series::runSeries(view, StopRequested, pace_, threads_);
}

void TForm1::Button2Click() { StopRequested = true; }

void TForm1::setThreads(int threads) {
  threads_ = threads;
  termsPerSecond_.reset();  // a pace measured on other threads
}

double TForm1::termsPerSecond() {
  if (!termsPerSecond_) termsPerSecond_ = series::measuredTermsPerSecond(threads_);
  return *termsPerSecond_;
}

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

// From the C library, as the command line takes it, so that both show the same
// numbers; where the user's locale is not installed for the C library (a German
// LANG on a system that never generated de_DE.UTF-8), Qt knows it still.
void TForm1::readDecimalSeparator() {
  decimalSeparator_ = series::cLibraryDecimalSeparator().value_or(qtDecimalSeparator());
}

void TForm1::moveToDesignedPosition() {
  // A top-level window's coordinates are scaled ones under a scale factor.
  move((QPointF(kDesignedPosition) / devicePixelRatio()).toPoint());
}

void TForm1::fitToFrame() {
  // The designed size is the outer one, frame included. A window manager tells the
  // frame only once the window is mapped; the client area then gives its width
  // back, once: later the size is the user's.
  if (fittedFrame_.isValid() && !fittedFrame_.isNull()) return;
  const QRect outer = frameGeometry();
  const QRect client = geometry();
  // Read while the window manager is still sizing its frame, the frame can come
  // out smaller than the client area: not a frame yet.
  if (!outer.contains(client)) return;
  const QSize frame = outer.size() - client.size();
  if (frame == fittedFrame_) return;
  fittedFrame_ = frame;
  resize(kDesignedOuterSize - frame);
  moveToDesignedPosition();
}

bool TForm1::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::Show:
      fitToFrame();
      // Should no event follow the frame's arrival, a last look.
      QTimer::singleShot(kLastLookForFrameMs, this, [this] { fitToFrame(); });
      break;
    case QEvent::Move:  // the first one after mapping brings the frame (xcb)
    case QEvent::Resize:
    case QEvent::WindowActivate:
      fitToFrame();
      break;
    case QEvent::LocaleChange:
      readDecimalSeparator();
      break;
    default:
      break;
  }
  return handled;
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing during a run ends the run at its next report; the program then ends
  // as the event loop finds its last window gone.
  if (runActive_) StopRequested = true;
  event->accept();
}
