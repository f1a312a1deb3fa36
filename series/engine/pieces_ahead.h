#pragma once
// The fast run's long parts summed ahead on worker threads: the blocks of steps
// (series/engine/stretch_sum.h) and the class walk (series/engine/classes_sum.h),
// in pieces whose sums depend on n and the binade alone, planned from where the
// run is expected to go and joined in order where the real s allows. A piece
// that cannot be joined is the run's own work, so the digits never depend on the
// plan or on the number of threads.

#include <cstdint>
#include <deque>
#include <future>
#include <optional>
#include <variant>

#include "series/engine/classes_sum.h"
#include "series/engine/run_point.h"
#include "series/engine/stepper.h"
#include "series/engine/stretch_sum.h"
#include "series/engine/worker_threads.h"

namespace series {

// A joined piece: where the run stands after it, and the last report point it
// passed (n == 0 for none). A piece of steps ends at the latest at the next
// report point, where s is end's; a piece of classes may pass many.
struct JoinedPiece {
  RunPoint end;
  bool ofClasses = false;
  RunPoint lastPassed;
};

class PiecesAhead {
 public:
  // From the run at `start` (n >= StepsInBinade::kAheadFrom, s <= a) on `threads`
  // worker threads.
  PiecesAhead(double a, RunPoint start, int threads);

  // The first n > at.n where a piece begins (UINT64_MAX for none): the steps the
  // run takes without a piece stop there, so that the next one can be joined.
  std::uint64_t nextFrom(RunPoint at);
  // The run after the piece that begins at at.n, where that piece stays within
  // the limits (a piece of classes passes report points unseen) and its sum
  // joins; none where the run must take these steps itself.
  std::optional<JoinedPiece> join(RunPoint at, const StepLimits& limits);

  // What a piece sums to: a stretch of steps, whole classes, or nothing
  // (where the sum cannot be worked out ahead).
  using Sum = std::variant<std::monostate, StretchSum, ClassesSum>;

 private:
  struct Piece {
    std::uint64_t from;
    std::uint64_t to;
    bool ofClasses;
    std::future<Sum> sum;
  };

  // Keeps enough pieces summed ahead.
  void plan();
  // The next piece from planFrom_ on, as the run is expected to go; false for none.
  bool planNext();
  bool planSteps(int e, std::uint64_t from, std::uint64_t until);
  bool planClasses(int e, std::uint64_t from, double until);
  // Sums the piece from..to on the threads (started with the first piece).
  using SumOf = Sum (*)(int e, std::uint64_t from, std::uint64_t to);
  void submit(std::uint64_t from, std::uint64_t to, bool ofClasses, SumOf sum, int e);
  // Drops the pieces the run went past.
  void dropBefore(std::uint64_t n);
  // Where the run is expected: s after the step to n, and the n where s reaches s.
  double expectedS(std::uint64_t n) const;
  double expectedN(double s) const;

  const double a_;
  RunPoint base_;  // the expectation starts here
  std::uint64_t planFrom_;
  bool planned_ = false;  // nothing more to plan
  const int threads_;
  const std::size_t depth_;
  std::optional<WorkerThreads> pool_;
  std::deque<Piece> ahead_;
};

}  // namespace series
