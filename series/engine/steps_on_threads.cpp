#include "series/engine/steps_on_threads.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <utility>

#include "series/engine/report_points.h"
#include "series/engine/steps_in_binade.h"
#include "series/engine/stretch_pool.h"
#include "series/engine/stretch_sum.h"
#include "series/engine/term_by_term.h"
#include "series/numbers/checked.h"

namespace series {
namespace {

namespace rp = report_points;

// Stretches summed ahead per thread: enough that no thread waits for the joiner,
// few enough that a stop or the finish wastes little. Speed only.
constexpr int kAheadPerThread = 3;

class StepsOnThreads final : public Stepper {
 public:
  StepsOnThreads(double a, RunPoint from, StretchPoolMaker makePool)
      : a_(a), at_(from), makePool_(std::move(makePool)) {}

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
  // A stretch submitted to the pool, in the order of its sums there.
  struct Ahead {
    std::uint64_t from;
    std::uint64_t to;
  };

  void dropAhead() {
    ahead_.clear();
    pool_->dropAll();
  }

  // The run at `to` from the next stretch summed ahead, where it is that stretch
  // and its sum can be joined; none where the steps must be taken here.
  std::optional<RunPoint> joinNext(std::uint64_t to) {
    if (ahead_.empty()) return std::nullopt;
    if (ahead_.front().from != at_.n || ahead_.front().to != to) {
      dropAhead();  // another way than foreseen (a report wanted elsewhere)
      return std::nullopt;
    }
    const std::optional<StretchSum> sum = pool_->takeOldest();
    ahead_.pop_front();
    if (!sum) return std::nullopt;
    const std::optional<RunPoint> joined = joinStretch(at_, *sum, a_);
    // A sum of another binade than s has now: the ones after it are of that one too.
    if (!joined && std::ilogb(at_.s) != sum->exponent) dropAhead();
    return joined;
  }

  // Keeps the stretches from report point to report point summed ahead, in the
  // binade of s now.
  void sumAhead() {
    if (at_.s > a_ || at_.n < rp::kSmall || !rp::isPoint(at_.n)) return;
    if (!pool_) pool_ = makePool_();
    const int e = std::ilogb(at_.s);
    while (static_cast<int>(ahead_.size()) < kAheadPerThread * pool_->size()) {
      const std::uint64_t from = ahead_.empty() ? at_.n : ahead_.back().to;
      const std::uint64_t to = rp::pointAfter(from);
      if (to > StepsInBinade::lastN()) return;
      pool_->submit(e, from, to);
      ahead_.push_back({from, to});
    }
  }

  const double a_;
  RunPoint at_;
  const StretchPoolMaker makePool_;
  std::unique_ptr<StretchPool> pool_;  // made at the first report point
  std::deque<Ahead> ahead_;
};

}  // namespace

std::unique_ptr<Stepper> everyStepOnThreads(double a, RunPoint from, int threads) {
  if (threads <= 1) return std::make_unique<EveryStep>(addTermsUpTo, a, from);
  return everyStepOnPool(a, from, [threads] { return threadPool(threads); });
}

std::unique_ptr<Stepper> everyStepOnPool(double a, RunPoint from, StretchPoolMaker makePool) {
  return std::make_unique<StepsOnThreads>(a, from, std::move(makePool));
}

}  // namespace series
