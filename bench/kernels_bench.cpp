// Each kernel set this build runs against the portable one, kernel by kernel, in
// the shapes the engine calls them (steps_in_binade.cpp, class_walk.cpp): natively,
// and in WebAssembly for the page's core (web/CMakeLists.txt), under node or in
// the browsers (web/kernels_speed.mjs):
//   build/bench/kernels_bench
//   cmake --build --preset web --target kernels_bench && node build-web/web/kernels_bench.js
// Plain timing, no Google Benchmark: the same source runs in both. The sets take
// turns, five rounds, and each prints its fastest round, in nanoseconds a step
// (a level for the class ends), with its ratio to the portable set.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "series/engine/bulk_kernels.h"
#include "series/engine/step_classes.h"

namespace {

namespace k = series::kernels;

// What a kernel's results add up to, so that no call is left out.
volatile std::uint64_t sink;

struct Shape {
  const char* name;
  double unitsPerCall;  // steps, or levels
  void (*call)(const k::KernelSet& set, int round);
};

// s in [32, 64): 2^47 ulps to the unit, n from 10^9 on (a ratio of about 2^17).
constexpr double kUlpsPerUnit = 0x1p47;
constexpr double kFirst = 1e9;

void blockSums(const k::KernelSet& set, int round) {
  std::uint64_t out[64];
  set.blockSums(kFirst + 4096.0 * round, kUlpsPerUnit, 64, out);
  sink = sink + out[0] + out[63];
}

void increments(const k::KernelSet& set, int round) {
  std::uint64_t out[512];
  set.increments(kFirst + 512.0 * round, kUlpsPerUnit, 512, out);
  sink = sink + out[0] + out[511];
}

// Eight groups of eight levels, as the class walk asks for them in [32, 64): from
// level 2^21 down, few halfway classes (with sums), from 2^17 down, many (without).
template <std::uint64_t kTop, bool kHalfwayCommon>
void classEnds(const k::KernelSet& set, int round) {
  constexpr std::uint64_t numerator = std::uint64_t{1} << 59;
  const std::uint64_t top = kTop - static_cast<std::uint64_t>(round % 4096);
  const std::uint64_t before = numerator / series::classDivisor(top + 1);
  std::uint64_t sums[8], ends[64], halfEnds[64];
  std::uint8_t halfway[8];
  set.classEnds(numerator, top, before, 8, sums, ends, halfEnds, halfway, kHalfwayCommon);
  sink = sink + sums[0] + ends[63] + halfEnds[63] + halfway[7];
}

const Shape kShapes[] = {
    {"BlockSums   64 blocks", 64.0 * 64, blockSums},
    {"Increments  512 steps", 512, increments},
    {"ClassEnds   from 2^21", 64, classEnds<std::uint64_t{1} << 21, false>},
    {"ClassEnds   from 2^17", 64, classEnds<std::uint64_t{1} << 17, true>},
};

// Nanoseconds a unit over one round of about 50 ms.
double roundOf(const Shape& shape, const k::KernelSet& set) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  long calls = 0;
  double elapsed = 0;
  do {
    for (int i = 0; i < 100; ++i) shape.call(set, static_cast<int>(calls + i));
    calls += 100;
    elapsed = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  } while (elapsed < 50e6);
  return elapsed / (static_cast<double>(calls) * shape.unitsPerCall);
}

}  // namespace

int main() {
  std::vector<const k::KernelSet*> sets{&k::portable()};
  for (const k::KernelSet* set : k::available()) {
    if (set != &k::portable()) sets.push_back(set);
  }
  std::printf("%-24s", "ns a step (level)");
  for (const k::KernelSet* set : sets) std::printf("%24s", set->name);
  std::printf("\n");
  for (const Shape& shape : kShapes) {
    std::vector<double> best(sets.size(), 1e30);
    for (int r = 0; r < 5; ++r) {
      for (std::size_t s = 0; s < sets.size(); ++s) {
        best[s] = std::min(best[s], roundOf(shape, *sets[s]));
      }
    }
    std::printf("%-24s", shape.name);
    for (std::size_t s = 0; s < sets.size(); ++s) {
      std::printf("%16.3f (%4.2fx)", best[s], best[0] / best[s]);
    }
    std::printf("\n");
  }
  return 0;
}
