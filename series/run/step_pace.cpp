#include "series/run/step_pace.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "series/engine/term_by_term.h"
#include "series/run/run_clock.h"

namespace series {

double measuredTermsPerSecond() {
  constexpr std::uint64_t kPiece = 1 << 20;
  constexpr double kAtLeastMs = 150;
  const double start = steadyClockMs();
  std::vector<double> laterPieces;  // terms a second
  RunPoint at;
  for (double now = start; now - start < kAtLeastMs;) {
    const double before = now;
    at = addTermsUpTo(at, at.n + kPiece, std::numeric_limits<double>::infinity());
    now = steadyClockMs();
    if (before - start >= kAtLeastMs / 2 && now > before) {
      laterPieces.push_back(kPiece / ((now - before) / 1000));
    }
  }
  if (laterPieces.empty()) return static_cast<double>(at.n) / (kAtLeastMs / 1000);
  std::nth_element(laterPieces.begin(), laterPieces.begin() + laterPieces.size() / 2,
                   laterPieces.end());
  return laterPieces[laterPieces.size() / 2];
}

}  // namespace series
