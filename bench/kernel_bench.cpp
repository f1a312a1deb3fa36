// The bulk kernels (series/engine/bulk_kernels.h) of every set this processor
// runs, side by side in one run: the time per step of block sums and increments,
// and per class end. The calls are those of the engine: 64 blocks of 64 steps,
// 512 increments, 8 groups of 8 levels; the portable set's AVX2 clone among them
// (timed_kernel_sets.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step_classes.h"
#include "timed_kernel_sets.h"

namespace {

namespace k = series::kernels;

// Per step (or class end), in seconds: Google Benchmark shows 1.2n for 1.2 ns.
benchmark::Counter perItem(double items) {
  return benchmark::Counter(
      items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// s in the binade [16, 32) (a = 20 ends there); from n = 2^12 on the ratio is at
// most the largest the kernels take.
constexpr int kExponent = 4;
const double kUlpsPerUnit = std::ldexp(1.0, 52 - kExponent);

// Block sums (kCount blocks of kBlock steps) or increments (kCount steps), the
// same kind of kernel.
template <k::BlockSums k::KernelSet::*kKernel, int kCount, int kStepsEach>
void steps(benchmark::State& state, const k::KernelSet* set, double first) {
  std::uint64_t out[kCount];
  for (auto _ : state) {
    (set->*kKernel)(first, kUlpsPerUnit, kCount, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["per_step"] = perItem(kCount * kStepsEach);
}
constexpr auto blockSums = steps<&k::KernelSet::blockSums, 64, k::kBlock>;
constexpr auto increments = steps<&k::KernelSet::increments, 512, 1>;

// From level `top` down, as the class walk asks: halfway classes are rare above
// about 1.5·10^6 (N = 2^60), common below.
void classEnds(benchmark::State& state, const k::KernelSet* set, std::uint64_t top,
               bool halfwayCommon) {
  constexpr int kGroups = 8;
  const std::uint64_t numerator = std::uint64_t{1} << (64 - kExponent);
  std::uint64_t sums[kGroups], ends[8 * kGroups], halfEnds[8 * kGroups];
  std::uint8_t halfway[kGroups];
  const std::uint64_t before = numerator / series::classDivisor(top + 1);
  for (auto _ : state) {
    set->classEnds(numerator, top, before, kGroups, sums, ends, halfEnds, halfway, halfwayCommon);
    benchmark::DoNotOptimize(ends);
    benchmark::DoNotOptimize(halfEnds);
    benchmark::DoNotOptimize(sums);
  }
  state.counters["per_class_end"] = perItem(8 * kGroups);
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const k::KernelSet* set : timedKernelSets()) {
    const std::string name = set->name;
    benchmark::RegisterBenchmark(("BM_BlockSums/" + name + "/n:1e8").c_str(), blockSums, set, 1e8);
    benchmark::RegisterBenchmark(("BM_BlockSums/" + name + "/n:4096").c_str(), blockSums, set,
                                 4096.0);
    benchmark::RegisterBenchmark(("BM_Increments/" + name + "/n:1e8").c_str(), increments, set,
                                 1e8);
    benchmark::RegisterBenchmark(("BM_ClassEnds/" + name + "/top:1e7").c_str(), classEnds, set,
                                 std::uint64_t{10'000'000}, false);
    benchmark::RegisterBenchmark(("BM_ClassEnds/" + name + "/top:1e5_halfway_common").c_str(),
                                 classEnds, set, std::uint64_t{100'000}, true);
  }
  return true;
}();

}  // namespace
