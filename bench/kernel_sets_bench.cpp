// Each kernel of each set this processor runs (series::kernels::available()),
// side by side in one process, on the calls the engine makes: a batch of block
// sums, a chunk of increments, a table of class ends where halfway classes are
// rare (with the sums) and where they are common. Items are steps, or levels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step_classes.h"

namespace {

namespace k = series::kernels;

// s in [16, 32): ratios of about 2.8·10^5 ulps at n = 10^9.
constexpr int kExponent = 4;
const double kUlpsPerUnit = std::ldexp(1.0, 52 - kExponent);
constexpr double kFirst = 1e9;
constexpr int kBatch = 64;   // blocks a call, as the engine asks for them
constexpr int kChunk = 512;  // increments a call
constexpr int kGroups = 8;   // groups of eight levels a table

void blockSums(benchmark::State& state, const k::KernelSet* set) {
  std::vector<std::uint64_t> out(kBatch);
  for (auto _ : state) {
    set->blockSums(kFirst, kUlpsPerUnit, kBatch, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBatch * k::kBlock);
}

void increments(benchmark::State& state, const k::KernelSet* set) {
  std::vector<std::uint64_t> out(kChunk);
  for (auto _ : state) {
    set->increments(kFirst, kUlpsPerUnit, kChunk, out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kChunk);
}

// A table from level `top` down, starting where the class above it ends.
void classEnds(benchmark::State& state, const k::KernelSet* set, std::uint64_t top,
               bool halfwayCommon) {
  const std::uint64_t numerator = std::uint64_t{1} << (64 - kExponent);
  const std::uint64_t before = numerator / series::classDivisor(top + 1);
  std::vector<std::uint64_t> sums(kGroups), ends(8 * kGroups), halfEnds(8 * kGroups);
  std::vector<std::uint8_t> halfway(kGroups);
  for (auto _ : state) {
    set->classEnds(numerator, top, before, kGroups, sums.data(), ends.data(), halfEnds.data(),
                   halfway.data(), halfwayCommon);
    benchmark::DoNotOptimize(ends.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 8 * kGroups);
}

// Levels of 8·10^6 ulps (n about 3.4·10^7: a few n a class, halfway classes rare)
// and of 2.8·10^5 (n about 10^9: halfway classes in most levels).
constexpr std::uint64_t kSumsTop = 8'000'000;
constexpr std::uint64_t kHalfwayTop = 281'000;

// One benchmark of `kernel` for each set of this processor, one after the other.
template <class Run, class... Args>
void registerForEachSet(const char* kernel, Run run, Args... args) {
  for (const k::KernelSet* set : k::available()) {
    benchmark::RegisterBenchmark((std::string(kernel) + "/" + set->name).c_str(), run, set,
                                 args...);
  }
}

}  // namespace

int main(int argc, char** argv) {
  registerForEachSet("BM_BlockSums", blockSums);
  registerForEachSet("BM_Increments", increments);
  registerForEachSet("BM_ClassEndsWithSums", classEnds, kSumsTop, false);
  registerForEachSet("BM_ClassEndsHalfwayCommon", classEnds, kHalfwayTop, true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
