#include "series/engine/pieces_ahead.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "series/engine/fast_run.h"
#include "series/engine/report_points.h"
#include "series/engine/step_classes.h"
#include "series/engine/steps_in_binade.h"

// The plan is a guess, the join is exact. The run is expected to follow
// s = s0 + ln((n + 1/2) / (n0 + 1/2)) from where the pieces began; that gives
// each piece its binade, and the places where s reaches the binade's top or a,
// which are left to the run with a margin on either side. A sum joins only where
// joinStretch or joinClasses finds it exact for the real s (stretch_sum.cpp,
// classes_sum.cpp); any other piece is the run's own, taken as without threads.

namespace series {
namespace {

namespace rp = report_points;

// Speed only: steps and levels of classes a piece holds (a piece of steps ends
// at the latest at the next report point), pieces summed ahead per thread, the
// margins around the expected places where s reaches a binade's top or a, and
// the lowest level summed ahead (below it few classes are left, and s strays
// from the expectation by more as the increments shrink).
constexpr std::uint64_t kStepsPerPiece = std::uint64_t{1} << 20;
constexpr std::uint64_t kLevelsPerPiece = std::uint64_t{1} << 17;
constexpr std::size_t kAheadPerThread = 3;
constexpr double kMarginSteps = 1 << 14;
constexpr std::uint64_t kMarginLevels = 64;
constexpr std::uint64_t kLowestLevel = 4096;

std::uint64_t levelAt(const Binade& b, std::uint64_t n) {
  return ClassPlace::of(b.classByFormula(n)).level;
}

PiecesAhead::Sum stepsSum(int e, std::uint64_t from, std::uint64_t to) {
  if (const auto sum = sumStretch(e, from, to)) return *sum;
  return {};
}

PiecesAhead::Sum classesSum(int e, std::uint64_t from, std::uint64_t to) {
  if (const auto sum = sumClasses(e, from, to)) return *sum;
  return {};
}

// A whole n for an expected one (none past 2^64 - 2).
std::uint64_t wholeN(double n) {
  if (!(n > 0)) return 0;
  return n < 0x1p64 ? std::min(static_cast<std::uint64_t>(n), kLastN - 1) : kLastN - 1;
}

}  // namespace

PiecesAhead::PiecesAhead(double a, RunPoint start, int threads)
    : a_(a),
      base_(start),
      planFrom_(start.n),
      threads_(threads),
      depth_(kAheadPerThread * static_cast<std::size_t>(threads)) {}

void PiecesAhead::submit(std::uint64_t from, std::uint64_t to, bool ofClasses, SumOf sum, int e) {
  if (!pool_) {
    try {
      pool_.emplace(threads_);
    } catch (const std::system_error&) {
      planned_ = true;  // no thread to be had: the run takes every step itself
      return;
    }
  }
  ahead_.push_back({from, to, ofClasses, pool_->submit([=] { return sum(e, from, to); })});
  planFrom_ = to;
}

double PiecesAhead::expectedS(std::uint64_t n) const {
  return base_.s + std::log((static_cast<double>(n) + 0.5) / (static_cast<double>(base_.n) + 0.5));
}

double PiecesAhead::expectedN(double s) const {
  return (static_cast<double>(base_.n) + 0.5) * std::exp(s - base_.s) - 0.5;
}

void PiecesAhead::dropBefore(std::uint64_t n) {
  while (!ahead_.empty() && ahead_.front().from < n) ahead_.pop_front();
}

std::uint64_t PiecesAhead::nextFrom(RunPoint at) {
  dropBefore(at.n);
  plan();
  for (const Piece& p : ahead_) {
    if (p.from > at.n) return p.from;
  }
  return UINT64_MAX;
}

std::optional<JoinedPiece> PiecesAhead::join(RunPoint at, const StepLimits& limits) {
  dropBefore(at.n);
  plan();
  if (ahead_.empty() || ahead_.front().from != at.n) return std::nullopt;
  Piece piece = std::move(ahead_.front());
  ahead_.pop_front();
  // A piece of steps ends at a report point at the latest; one of classes passes
  // them unseen, as the walk would.
  const std::uint64_t lastN =
      piece.ofClasses ? std::min(kLastN - 1, limits.passUnseenUpTo) : limits.upTo;
  if (piece.to > lastN) return std::nullopt;
  const Sum sum = piece.sum.get();
  std::optional<JoinedPiece> joined;
  std::optional<int> exponent;
  if (const auto* steps = std::get_if<StretchSum>(&sum)) {
    exponent = steps->exponent;
    if (const auto end = joinStretch(at, *steps, a_)) joined = JoinedPiece{*end, false, {}};
  } else if (const auto* classes = std::get_if<ClassesSum>(&sum)) {
    exponent = classes->exponent;
    if (const auto j = joinClasses(at, *classes, a_))
      joined = JoinedPiece{j->end, true, j->lastPassed};
  }
  if (!joined && exponent && std::ilogb(at.s) != *exponent) {
    // Another binade than expected: the pieces after this one are guessed anew.
    ahead_.clear();
    base_ = at;
    planFrom_ = piece.to;
    planned_ = false;
  }
  plan();
  return joined;
}

void PiecesAhead::plan() {
  while (!planned_ && ahead_.size() < depth_) {
    if (!planNext()) planned_ = true;
  }
}

bool PiecesAhead::planNext() {
  for (;;) {
    const std::uint64_t from = planFrom_;
    const double s = expectedS(from);
    if (from >= kLastN - 1 || !(s <= a_)) return false;
    const int e = std::ilogb(s);
    if (e < 0 || e > 62) return false;
    const Binade b(e);
    const double until = std::min(a_, 2 * b.base());  // this binade's pieces end before
    if (from >= stretchesFrom(e)) return planClasses(e, from, until);
    const std::uint64_t stop = wholeN(expectedN(until) - kMarginSteps);
    if (from < stop) return planSteps(e, from, stop);
    if (until == a_) return false;
    planFrom_ = wholeN(expectedN(until) + kMarginSteps);  // the next binade's
    if (planFrom_ <= from) return false;
  }
}

bool PiecesAhead::planSteps(int e, std::uint64_t from, std::uint64_t until) {
  if (!StepsInBinade::canTake(e, {from, 0})) return false;
  const std::uint64_t to =
      std::min({rp::pointAfter(from), (from / kStepsPerPiece + 1) * kStepsPerPiece,
                stretchesFrom(e), until, StepsInBinade::lastN()});
  if (to <= from) return false;
  submit(from, to, false, stepsSum, e);
  return true;
}

bool PiecesAhead::planClasses(int e, std::uint64_t from, double until) {
  if (e < 2) return false;
  const Binade b(e);
  const std::uint64_t level = levelAt(b, from + 1);
  const std::uint64_t untilN = wholeN(expectedN(until));
  if (untilN <= from) return false;
  const std::uint64_t lowest =
      std::max(kLowestLevel, (untilN >= kLastN - 1 ? 0 : levelAt(b, untilN)) + kMarginLevels);
  // Pieces end after the halfway class of a level k K + 1, at least half a piece on.
  std::uint64_t bottom = level > kLevelsPerPiece / 2
                             ? (level - kLevelsPerPiece / 2) / kLevelsPerPiece * kLevelsPerPiece + 1
                             : 1;
  bottom = std::max(bottom, lowest);
  if (bottom >= level) return false;
  const std::uint64_t to = b.endOfClass(halfwayClass(bottom - 1));
  if (to <= from || to >= kLastN) return false;
  submit(from, to, true, classesSum, e);
  return true;
}

}  // namespace series
