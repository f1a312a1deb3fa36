#include "series/run/step_pace.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "series/engine/report_points.h"
#include "series/engine/steps_on_threads.h"
#include "series/run/run_clock.h"

namespace series {

double measuredTermsPerSecond(int threads) {
  constexpr std::uint64_t kWarmUpPiece = 1 << 20;
  constexpr double kWarmUpMs = 150;
  constexpr double kPieceMs = 200;
  constexpr int kPiecesTimed = 3;
  constexpr int kMostTries = 8;  // a guess too low is corrected by the next try
  // No a: the run never finishes, and s stays far below the top of its binade.
  const auto steps = everyStepOnThreads(std::numeric_limits<double>::infinity(), {}, threads);
  // Each piece ends at a report point, as the run's stretches do on threads; the
  // pace counts the terms it took.
  struct Piece {
    std::uint64_t terms;
    double ms;
  };
  const auto timedPiece = [&steps](std::uint64_t atLeast) {
    const std::uint64_t from = steps->at().n;
    const std::uint64_t to = report_points::point(report_points::firstAtOrAfter(from + atLeast));
    const double before = steadyClockMs();
    advanceTo(*steps, to);
    return Piece{to - from, steadyClockMs() - before};
  };
  const double start = steadyClockMs();
  while (steadyClockMs() - start < kWarmUpMs) timedPiece(kWarmUpPiece);
  double pace =
      static_cast<double>(steps->at().n) / (std::max(steadyClockMs() - start, 1.0) / 1000);
  double fastest = 0;
  for (int timed = 0, tries = 0; timed < kPiecesTimed && tries < kMostTries; ++tries) {
    // A quarter more than the guess needs, so that a piece rarely falls short.
    const auto terms = static_cast<std::uint64_t>(pace * 1.25 * kPieceMs / 1000) + kWarmUpPiece;
    const Piece piece = timedPiece(terms);
    pace = static_cast<double>(piece.terms) / (std::max(piece.ms, 1.0) / 1000);
    if (piece.ms >= kPieceMs) {
      fastest = std::max(fastest, pace);
      ++timed;
    }
  }
  return fastest > 0 ? fastest : pace;
}

}  // namespace series
