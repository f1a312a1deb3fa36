// The run in the window (offscreen, boxes and repaints at about 60 Hz) against
// the same run with a view that shows nothing, as `reihe-cli --quiet` runs it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "null_view.h"
#include "series/fast_run.h"
#include "ui/Unit1.h"
#include "ui/message_boxes.h"

namespace {

class SilentBoxes : public MessageBoxes {
 public:
  void message(const QString&) override {}
  void error(const QString&) override {}
};

void BM_WindowRun(benchmark::State& state) {
  SilentBoxes boxes;
  MessageBoxes::install(&boxes);
  TForm1 form;
  form.show();
  form.Ea->setText(QString::number(state.range(0)));
  for (auto _ : state) form.Button1Click();
  MessageBoxes::install(nullptr);
}

void BM_QuietRun(benchmark::State& state) {
  NullView view;
  view.everyReport = false;
  const bool stop = false;
  for (auto _ : state) series::runFast(static_cast<double>(state.range(0)), 0, view, stop);
}

BENCHMARK(BM_WindowRun)->Arg(20)->Arg(27)->Arg(34)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuietRun)->Arg(20)->Arg(27)->Arg(34)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
