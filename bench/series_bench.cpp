// The run side by side in one process: the fast run, the step-by-step run, the
// plain step loop, the loop written with the report test as defined (frac(n /
// 10^6) each step), and the step on the x87 unit, the pace the arithmetic has in
// hardware on this machine; the fast and the step-by-step run also with each
// kernel set in charge (kernel_bench.cpp times the kernels alone).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "null_view.h"
#include "series/engine/bulk_kernels.h"
#include "series/engine/fast_run.h"
#include "series/engine/report_points.h"
#include "series/engine/step.h"
#include "series/run/report.h"
#include "series/run/series_run.h"
#include "timed_kernel_sets.h"

namespace {

// The report test as the run defines it, in extended precision (the benchmarks
// are built for this machine, whose x87 unit has the 80-bit format).
bool isReportPointAsDefined(long double n) {
  const long double q = n / (n >= 1e7L ? 1e7L : 1e6L);
  return std::fabs(q - std::trunc(q)) < 1e-10L;
}

// The loop exactly as the run is defined, report test included.
std::uint64_t definedLoop(double a, series::RunView& view, const bool& stop) {
  const series::RunSetting run{a, 0};
  std::uint64_t n = 0;
  double s = 0;
  for (;;) {
    if (stop) return n;
    n += 1;
    s = series::addTerm(s, n);
    if (isReportPointAsDefined(static_cast<long double>(n)))
      series::ShowProgress(run, {n, s}, view);
    if (s > a) {
      series::ShowProgress(run, {n, s}, view);
      return n;
    }
  }
}

// Runs `run` on the bound of the benchmark; items are the terms added.
template <class Run>
void timeRuns(benchmark::State& state, bool everyReport, Run run) {
  NullView view;
  view.everyReport = everyReport;
  const bool stop = false;
  for (auto _ : state) {
    run(static_cast<double>(state.range(0)), view, stop);
    benchmark::DoNotOptimize(view.lastN);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(view.lastN));
}

void BM_PlainRun(benchmark::State& state) {
  timeRuns(state, true,
           [](double a, NullView& v, const bool& stop) { series::runPlainSteps(a, 0, v, stop); });
}

void BM_StepByStep(benchmark::State& state) {
  timeRuns(state, true,
           [](double a, NullView& v, const bool& stop) { series::runStepByStep(a, 0, v, stop); });
}

#if defined(__x86_64__) || defined(__i386__)
// s = (double)((long double)s + 1.0L / n) up to the same n, with n an extended
// value as the run defines it; no reports.
void BM_X87Loop(benchmark::State& state) {
  const double a = static_cast<double>(state.range(0));
  long double n = 0;
  for (auto _ : state) {
    double s = 0;
    n = 0;
    do {
      n += 1;
      s = static_cast<double>(static_cast<long double>(s) + 1.0L / n);
    } while (!(s > a));
    benchmark::DoNotOptimize(s);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}
BENCHMARK(BM_X87Loop)->Arg(17)->Arg(20)->Unit(benchmark::kMillisecond);
#endif

void BM_FastRun(benchmark::State& state) {
  timeRuns(state, false,
           [](double a, NullView& v, const bool& stop) { series::runFast(a, 0, v, stop); });
}

void BM_DefinedLoop(benchmark::State& state) {
  NullView view;
  const bool stop = false;
  std::uint64_t n = 0;
  for (auto _ : state) {
    n = definedLoop(static_cast<double>(state.range(0)), view, stop);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n));
}

// a = 17: 13 563 383 terms, past the switch to the larger report step; a = 20:
// 272 400 600 terms, into the stretches; a = 27 and 34 only the fast run can do.
BENCHMARK(BM_DefinedLoop)->Arg(17)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRun)->Arg(17)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepByStep)->Arg(17)->Arg(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastRun)->Arg(17)->Arg(20)->Arg(27)->Arg(34)->Unit(benchmark::kMillisecond);

// The same runs with each kernel set in charge (timed_kernel_sets.h), the engine's
// own choice again after each.
template <void (*kRun)(benchmark::State&)>
void withKernels(benchmark::State& state, const series::kernels::KernelSet* set) {
  series::kernels::choose(*set);
  kRun(state);
  series::kernels::choose(*series::kernels::available().front());
}

[[maybe_unused]] const bool kRegisteredPerSet = [] {
  for (const series::kernels::KernelSet* set : timedKernelSets()) {
    const std::string name = set->name;
    benchmark::RegisterBenchmark(("BM_FastRunWith/" + name).c_str(), withKernels<BM_FastRun>, set)
        ->Arg(34)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_StepByStepWith/" + name).c_str(), withKernels<BM_StepByStep>,
                                 set)
        ->Arg(20)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
