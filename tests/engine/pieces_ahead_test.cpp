// Pieces summed ahead from an expectation of the run that may be wrong: a piece
// joins only where it gives what the run's own steps give, and the run can pick
// up the pieces after one it had to take itself.
#include "series/engine/pieces_ahead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "series/engine/fast_run.h"
#include "series/engine/stepper.h"
#include "series/numbers/bits.h"
#include "support/test_names.h"

namespace {

using series::bitsOf;
using series::RunPoint;

constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr std::uint64_t kUnlimited = series::kLastN;

struct Expectation {
  const char* what;
  RunPoint expected;  // where the pieces are planned from
  RunPoint real;      // where the run stands
  double a;
  std::uint64_t lastN;  // the first advance's limits: no step, nor a report passed unseen, beyond
  bool joinsAfter;      // pieces after the first one join (the run goes on)
};

void PrintTo(const Expectation& c, std::ostream* os) { *os << c.what; }

class PiecesAheadFrom : public ::testing::TestWithParam<Expectation> {};

// The first piece is refused; then up to 40 pieces on, each joined one is the
// run's own steps, and the run's steps reach the next piece.
TEST_P(PiecesAheadFrom, RefusesWhatTheRunDoesNotGiveAndJoinsTheRest) {
  const Expectation& c = GetParam();
  series::PiecesAhead ahead(c.a, c.expected, 2);
  RunPoint at = c.real;
  EXPECT_FALSE(ahead.join(at, {c.lastN, c.lastN - 1}));
  const series::StepLimits limits{kUnlimited, kUnlimited};
  int joined = 0;
  for (int piece = 0; piece < 40 && at.s <= c.a; ++piece) {
    const std::uint64_t next = ahead.nextFrom(at);
    if (next == UINT64_MAX) break;
    const auto run = series::fastRun(c.a, at);
    at = series::advanceTo(*run, next);
    if (at.n < next) break;  // finished
    const std::optional<series::JoinedPiece> j = ahead.join(at, limits);
    if (!j) continue;
    const auto own = series::fastRun(c.a, at);
    const RunPoint want = series::advanceTo(*own, j->end.n);
    ASSERT_EQ(want.n, j->end.n) << "piece " << piece;
    ASSERT_EQ(bitsOf(want.s), bitsOf(j->end.s)) << "piece " << piece << " to n = " << want.n;
    if (j->lastPassed.n != 0) {
      const auto toPoint = series::fastRun(c.a, at);
      EXPECT_EQ(bitsOf(series::advanceTo(*toPoint, j->lastPassed.n).s), bitsOf(j->lastPassed.s));
    }
    at = j->end;
    ++joined;
  }
  EXPECT_EQ(joined > 0, c.joinsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PiecesAheadFrom,
    ::testing::Values(
        // Planned in [8, 16), the run in [16, 32): pieces of steps, then of classes.
        Expectation{
            "another binade", {40'000'000, 15.9}, {40'000'000, 20.5}, kNever, kUnlimited, true},
        // The run two steps below 32, where the expectation has it far below.
        Expectation{"near the top",
                    {20'000'000, 20.5},
                    {20'000'000, 32 - std::ldexp(3e7, 4 - 52)},
                    kNever,
                    kUnlimited,
                    true},
        // Steps of 7 million ulps: a some 40 000 steps on, where the expectation
        // has it 3 million steps further.
        Expectation{"a inside the first piece",
                    {40'000'000, 20.4},
                    {40'000'000, 20.5},
                    20.5 + std::ldexp(3e11, 4 - 52),
                    kUnlimited,
                    false},
        // A report wanted just after the start: the first piece of classes ends
        // beyond it.
        Expectation{
            "a report wanted", {40'000'000, 20.5}, {40'000'000, 20.5}, kNever, 40'100'000, true}),
    [](const ::testing::TestParamInfo<Expectation>& info) {
      return testing_support::identifier(info.param.what);
    });

// Near 2^64 nothing is planned: the run takes its last steps and freezes itself.
TEST(PiecesAhead, NoneNearTheFreeze) {
  const RunPoint late{UINT64_MAX - 30'000'000, 34.1211257254267};
  series::PiecesAhead ahead(40, late, 2);
  EXPECT_EQ(ahead.nextFrom(late), UINT64_MAX);
  EXPECT_FALSE(ahead.join(late, {kUnlimited, kUnlimited}));
}

}  // namespace
