#pragma once
// The step on the x87 unit, the pace the arithmetic has in hardware on this
// machine (the benchmarks are built for it, whose x87 unit has the 80-bit format).

#if defined(__x86_64__) || defined(__i386__)
#define REIHE_X87_LOOP 1

// s = (double)((long double)s + 1.0L / n) up to the first s above a, with n an
// extended value as the run defines it; no reports. The n it ends at.
inline long double x87Loop(double a) {
  long double n = 0;
  double s = 0;
  do {
    n += 1;
    s = static_cast<double>(static_cast<long double>(s) + 1.0L / n);
  } while (!(s > a));
  return n;
}
#endif
