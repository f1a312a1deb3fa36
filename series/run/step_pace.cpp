#include "series/run/step_pace.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "series/engine/term_by_term.h"
#include "series/run/run_clock.h"

namespace series {

double measuredTermsPerSecond() {
  constexpr std::uint64_t kWarmUpPiece = 1 << 20;
  constexpr double kWarmUpMs = 150;
  constexpr double kPieceMs = 200;
  constexpr int kPiecesTimed = 3;
  constexpr int kMostTries = 8;  // a guess too low is corrected by the next try
  RunPoint at;
  const auto timedPiece = [&at](std::uint64_t terms) {
    const double before = steadyClockMs();
    at = addTermsUpTo(at, at.n + terms, std::numeric_limits<double>::infinity());
    return steadyClockMs() - before;
  };
  const double start = steadyClockMs();
  while (steadyClockMs() - start < kWarmUpMs) timedPiece(kWarmUpPiece);
  double pace = static_cast<double>(at.n) / (std::max(steadyClockMs() - start, 1.0) / 1000);
  double fastest = 0;
  for (int timed = 0, tries = 0; timed < kPiecesTimed && tries < kMostTries; ++tries) {
    // A quarter more than the guess needs, so that a piece rarely falls short.
    const auto terms = static_cast<std::uint64_t>(pace * 1.25 * kPieceMs / 1000) + kWarmUpPiece;
    const double ms = timedPiece(terms);
    pace = static_cast<double>(terms) / (std::max(ms, 1.0) / 1000);
    if (ms >= kPieceMs) {
      fastest = std::max(fastest, pace);
      ++timed;
    }
  }
  return fastest > 0 ? fastest : pace;
}

}  // namespace series
