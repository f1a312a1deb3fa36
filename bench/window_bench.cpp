// The run in the window (offscreen, boxes painted at about 60 Hz) against the
// same run without a window: the fast run against a view that shows nothing, as
// `reihe-cli --quiet` runs it; the step-by-step run, every report written and its
// events dispatched, against its steps alone. And a paste of "000…015" (KiB of it)
// with Ctrl+V into Ea, painted, against the same paste into a plain line edit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <limits>

#include "null_view.h"
#include "series/engine/term_by_term.h"
#include "series/run/series_run.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"

namespace {

class SilentBoxes : public MessageBoxes {
 public:
  void message(const QString&, const QString&) override {}
  void error(const QString&) override {}
};

void windowRuns(benchmark::State& state, series::Pace pace) {
  SilentBoxes boxes;
  MessageBoxes::install(&boxes);
  TForm1 form;
  form.setPace(pace);
  form.show();
  form.Ea->setText(QString::number(state.range(0)));
  for (auto _ : state) form.Button1Click();
  MessageBoxes::install(nullptr);
}

void BM_WindowRun(benchmark::State& state) { windowRuns(state, series::Pace::FastForward); }

void BM_WindowStepByStep(benchmark::State& state) { windowRuns(state, series::Pace::StepByStep); }

// Ctrl+V of `range(0)` KiB of zeros and "15" into `box`, then the box painted.
void pasteInto(benchmark::State& state, QLineEdit& box) {
  box.setMaxLength(std::numeric_limits<int>::max());
  box.show();
  QGuiApplication::clipboard()->setText(QString(state.range(0) << 10, '0') + "15");
  for (auto _ : state) {
    box.clear();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(&box, &paste);
    box.repaint();
  }
}

void BM_PasteIntoEa(benchmark::State& state) {
  TForm1 form;
  pasteInto(state, *form.Ea);
}

void BM_PasteIntoPlainLineEdit(benchmark::State& state) {
  QLineEdit box;
  pasteInto(state, box);
}

void BM_StepsAlone(benchmark::State& state) {
  const auto a = static_cast<double>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(series::addTermsUpTo({}, UINT64_MAX, a));
}

void BM_QuietRun(benchmark::State& state) {
  NullView view;
  view.everyReport = false;
  const bool stop = false;
  for (auto _ : state) series::runFast(static_cast<double>(state.range(0)), 0, view, stop);
}

BENCHMARK(BM_WindowRun)->Arg(20)->Arg(27)->Arg(34)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuietRun)->Arg(20)->Arg(27)->Arg(34)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowStepByStep)->Arg(20)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepsAlone)->Arg(20)->Arg(21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteIntoEa)->Arg(32)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteIntoPlainLineEdit)->Arg(32)->Arg(1024)->Arg(5120)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
