#pragma once
// A failed allocation ends reihe-cli in its own words, wherever it happens (in the
// mathematics' GMP and MPFR, which cannot go on after one, or as std::bad_alloc):
// the lines computed so far are written out, then "reihe-cli: out of memory", and
// the program ends with exit status kOutOfMemory.

#include "cli/line_writer.h"

namespace cli {

inline constexpr int kOutOfMemory = 5;

// The output whose lines go out before the end.
void endOutOfMemoryAfter(LineWriter& out);

// Writes out the lines, the message, and ends the program; allocates nothing.
[[noreturn]] void endOutOfMemory();

}  // namespace cli
