// The x87 loop of x87_loop.h as a program of its own, for whole-process timings
// beside reihe-cli (scripts/compare-speed.sh --step-by-step): `x87_loop A` prints
// the n at which s passed A.
#include "x87_loop.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: x87_loop A\n", stderr);
    return 2;
  }
  std::printf("%.0Lf\n", x87Loop(std::strtod(argv[1], nullptr)));
  return 0;
}
