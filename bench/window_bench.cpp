// The run in the window (offscreen, boxes painted at about 60 Hz) against the
// same run without a window: the fast run against a view that shows nothing, as
// `reihe-cli --quiet` runs it; the step-by-step run on 1 and 8 threads, every
// report written and its events dispatched on the window's thread, against its
// steps alone on as many threads. And a paste of "000…015" (KiB of it) with
// Ctrl+V into Ea, painted, against the same paste into a plain line edit.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <limits>

#include "null_view.h"
#include "series/engine/steps_on_threads.h"
#include "series/run/series_run.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"

namespace {

class SilentBoxes : public MessageBoxes {
 public:
  void message(const QString&, const QString&) override {}
  void error(const QString&) override {}
};

// range(0): a. How the window reacts meanwhile: the events dispatched a second
// and the longest wait between two dispatches (a click waits at most that long).
void windowRuns(benchmark::State& state, series::Pace pace, int threads = 1) {
  SilentBoxes boxes;
  MessageBoxes::install(&boxes);
  TForm1 form;
  form.setPace(pace);
  form.setThreads(threads);
  form.show();
  form.Ea->setText(QString::number(state.range(0)));
  QElapsedTimer clock;
  double lastMs = -1, longestMs = 0, dispatches = 0;
  QTimer everyDispatch;  // a timer of 0 ms fires at each dispatch
  QObject::connect(&everyDispatch, &QTimer::timeout, [&] {
    const double nowMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (lastMs >= 0) longestMs = std::max(longestMs, nowMs - lastMs);
    lastMs = nowMs;
    ++dispatches;
  });
  everyDispatch.start(0);
  clock.start();
  for (auto _ : state) {
    lastMs = -1;  // from the first report of each run
    form.Button1Click();
  }
  state.counters["dispatches"] = benchmark::Counter(dispatches, benchmark::Counter::kIsRate);
  state.counters["longest_wait_ms"] = longestMs;
  MessageBoxes::install(nullptr);
}

void BM_WindowRun(benchmark::State& state) { windowRuns(state, series::Pace::FastForward); }

// range(1): the threads.
void BM_WindowStepByStep(benchmark::State& state) {
  windowRuns(state, series::Pace::StepByStep, static_cast<int>(state.range(1)));
}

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

// The steps from report point to report point, as the run takes them, with
// nothing reported.
void BM_StepsAlone(benchmark::State& state) {
  const auto a = static_cast<double>(state.range(0));
  const auto threads = static_cast<int>(state.range(1));
  for (auto _ : state) {
    const auto steps = series::everyStepOnThreads(a, {}, threads);
    benchmark::DoNotOptimize(series::advanceTo(*steps, series::kLastN));
  }
}

void BM_QuietRun(benchmark::State& state) {
  NullView view;
  view.everyReport = false;
  const bool stop = false;
  for (auto _ : state) series::runFast(static_cast<double>(state.range(0)), 0, view, stop);
}

BENCHMARK(BM_WindowRun)->Arg(20)->Arg(27)->Arg(34)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuietRun)->Arg(20)->Arg(27)->Arg(34)->Unit(benchmark::kMillisecond);
// On the wall clock: the window's thread mostly waits for the others.
BENCHMARK(BM_WindowStepByStep)
    ->ArgsProduct({{20, 22}, {1, 8}})
    ->ArgNames({"a", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepsAlone)
    ->ArgsProduct({{20, 22}, {1, 8}})
    ->ArgNames({"a", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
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
