#include "series/engine/steps_on_threads.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <future>
#include <optional>

#include "series/engine/report_points.h"
#include "series/engine/steps_in_binade.h"
#include "series/engine/stretch_sum.h"
#include "series/engine/term_by_term.h"
#include "series/engine/worker_threads.h"
#include "series/numbers/checked.h"

namespace series {
namespace {

namespace rp = report_points;

// Stretches summed ahead per thread: enough that no thread waits for the joiner,
// few enough that a stop or the finish wastes little. Speed only.
constexpr int kAheadPerThread = 3;

class StepsOnThreads final : public Stepper {
 public:
  StepsOnThreads(double a, RunPoint from, int threads)
      : a_(a), at_(from), threads_(threads), depth_(kAheadPerThread * threads) {}

  Advance advance(const StepLimits& limits) override {
    REIHE_CHECK(at_.n < limits.upTo);
    const std::uint64_t before = at_.n;
    const std::uint64_t to = std::min(limits.upTo, rp::pointAfter(at_.n));
    if (const auto joined = joinNext(to)) {
      at_ = *joined;
    } else {
      at_ = addTermsUpTo(at_, to, a_);
    }
    sumAhead();
    return Advance::ofSteps(before, at_, at_.s > a_);
  }
  RunPoint at() const override { return at_; }

 private:
  struct Ahead {
    std::uint64_t from;
    std::uint64_t to;
    std::future<std::optional<StretchSum>> sum;
  };

  // The run at `to` from the next stretch summed ahead, where it is that stretch
  // and its sum can be joined; none where the steps must be taken here.
  std::optional<RunPoint> joinNext(std::uint64_t to) {
    if (ahead_.empty()) return std::nullopt;
    if (ahead_.front().from != at_.n || ahead_.front().to != to) {
      ahead_.clear();  // another way than foreseen (a report wanted elsewhere)
      return std::nullopt;
    }
    const std::optional<StretchSum> sum = ahead_.front().sum.get();
    ahead_.pop_front();
    if (!sum) return std::nullopt;
    const std::optional<RunPoint> joined = joinStretch(at_, *sum, a_);
    // A sum of another binade than s has now: the ones after it are of that one too.
    if (!joined && std::ilogb(at_.s) != sum->exponent) ahead_.clear();
    return joined;
  }

  // Keeps the stretches from report point to report point summed ahead, in the
  // binade of s now.
  void sumAhead() {
    if (at_.s > a_ || at_.n < rp::kSmall || !rp::isPoint(at_.n)) return;
    if (!pool_) pool_.emplace(threads_);
    const int e = std::ilogb(at_.s);
    while (static_cast<int>(ahead_.size()) < depth_) {
      const std::uint64_t from = ahead_.empty() ? at_.n : ahead_.back().to;
      const std::uint64_t to = rp::pointAfter(from);
      if (to > StepsInBinade::lastN()) return;
      ahead_.push_back(
          {from, to, pool_->submit([e, from, to] { return sumStretch(e, from, to); })});
    }
  }

  const double a_;
  RunPoint at_;
  const int threads_;
  const int depth_;
  std::optional<WorkerThreads> pool_;  // started at the first report point
  std::deque<Ahead> ahead_;
};

}  // namespace

std::unique_ptr<Stepper> everyStepOnThreads(double a, RunPoint from, int threads) {
  return std::make_unique<StepsOnThreads>(a, from, threads);
}

}  // namespace series
