#include "cli/out_of_memory.h"

#include <unistd.h>

namespace cli {
namespace {

LineWriter* output = nullptr;

}  // namespace

void endOutOfMemoryAfter(LineWriter& out) { output = &out; }

void endOutOfMemory() {
  if (output) output->flush();
  constexpr char kMessage[] = "reihe-cli: out of memory\n";
  const ssize_t ignored = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  static_cast<void>(ignored);
  ::_exit(kOutOfMemory);
}

}  // namespace cli
