// The run in the window (offscreen, boxes painted at about 60 Hz) against the
// same run without a window: the fast run against a view that shows nothing, as
// `reihe-cli --quiet` runs it; the step-by-step run, every report written and its
// events dispatched, against its steps alone.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "null_view.h"
#include "series/engine/term_by_term.h"
#include "series/run/series_run.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"

namespace {

class SilentBoxes : public MessageBoxes {
 public:
  void message(const QString&) override {}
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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
