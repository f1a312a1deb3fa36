// The mathematics of reihe-cli, from harmonic/.
#include "cli/mathematics.h"

#include <gmp.h>

#include <cstdlib>

#include "cli/out_of_memory.h"
#include "harmonic/meaning.h"
#include "harmonic/plot_svg.h"

namespace cli::mathematics {
namespace {

// GMP's memory functions (MPFR allocates through them too), which must not return
// without the memory.
void* allocate(std::size_t size) {
  void* block = std::malloc(size);
  if (!block && size != 0) endOutOfMemory();
  return block;
}

void* reallocate(void* block, std::size_t, std::size_t size) {
  void* moved = std::realloc(block, size);
  if (!moved && size != 0) endOutOfMemory();
  return moved;
}

void release(void* block, std::size_t) { std::free(block); }

}  // namespace

void endOnFailedAllocation() { mp_set_memory_functions(allocate, reallocate, release); }

std::optional<std::string> missing() { return std::nullopt; }

std::optional<std::uint64_t> finishingNFor(std::int32_t a) { return harmonic::finishingNFor(a); }

Comparison compare(std::int32_t a, std::optional<std::uint64_t> runN,
                   std::string_view decimalSeparator) {
  const harmonic::Meaning meaning = harmonic::meaningOf(a, runN);
  Comparison c{
      a, runN, meaning.mathematicalN, harmonic::kLargestExplained, meaning.difference, std::nullopt,
      {}};
  if (runN) c.shown.runN = harmonic::groupedDigits(std::to_string(*runN));
  if (meaning.mathematicalN)
    c.shown.mathematicalN = harmonic::groupedDigits(*meaning.mathematicalN);
  if (meaning.beyondStall) {
    c.stall = harmonic::stall();
    const harmonic::StallText stall = harmonic::stallText(decimalSeparator);
    c.shown.stallN = stall.n;
    c.shown.stallS = stall.s;
  }
  return c;
}

std::string plotSvg(std::int32_t a, std::string_view decimalSeparator) {
  return harmonic::plotSvg(a, decimalSeparator);
}

}  // namespace cli::mathematics
