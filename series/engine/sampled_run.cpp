#include "series/engine/sampled_run.h"

#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "series/engine/fast_run.h"
#include "series/engine/report_points.h"
#include "series/engine/step.h"
#include "series/engine/step_classes.h"
#include "series/engine/term_by_term.h"
#include "series/numbers/bits.h"
#include "series/numbers/errors.h"
#include "series/run/run_view.h"

namespace series {
namespace {

namespace rp = report_points;

// A run's reports without boxes: it takes the reports at the wanted report points
// (ascending) and the last report, and stops the run after the last wanted one.
class SamplingView : public RunView {
 public:
  SamplingView(std::vector<std::uint64_t> wanted, bool& stop)
      : wanted_(std::move(wanted)), stop_(stop) {}

  int secondsOfDay() override { return 0; }
  std::string text(Box) const override { return {}; }
  void setText(Box, std::string_view) override {}
  std::string decimalSeparator() const override { return "."; }
  void dispatchPendingEvents(const Progress& shown) override {
    last_ = shown;
    while (next_ < wanted_.size() && wanted_[next_] <= shown.n) {
      if (wanted_[next_] == shown.n) taken_.push_back(shown);
      ++next_;
    }
    if (!wanted_.empty() && next_ == wanted_.size()) stop_ = true;
  }
  void showMessage(std::string_view) override {}
  bool seesEveryReport() const override { return false; }
  std::uint64_t reportWantedAt() const override {
    return next_ < wanted_.size() ? wanted_[next_] : UINT64_MAX;
  }

  const std::vector<RunPoint>& taken() const { return taken_; }
  const RunPoint& last() const { return last_; }

 private:
  std::vector<std::uint64_t> wanted_;
  std::size_t next_ = 0;
  bool& stop_;
  std::vector<RunPoint> taken_;
  RunPoint last_;
};

// The steps from `from` to n, each one added; false where s passes a before.
bool stepTo(RunPoint& from, std::uint64_t n, double a) {
  from = addTermsUpTo(from, n, a);
  return from.n == n;
}

}  // namespace

std::vector<RunPoint> pointsOfRun(const std::vector<std::uint64_t>& at, double a) {
  // The report points at or before the n from the tenth on, from one run.
  std::vector<std::uint64_t> wanted;
  for (const std::uint64_t n : at) {
    if (n < rp::point(10)) continue;
    const std::uint64_t p = rp::point(rp::countUpTo(n));
    if (wanted.empty() || wanted.back() != p) wanted.push_back(p);
  }
  std::vector<RunPoint> reports;
  if (!wanted.empty()) {
    bool stop = false;
    SamplingView view(wanted, stop);
    runFast(a, 0, view, stop);
    reports = view.taken();
  }
  std::vector<RunPoint> points;
  RunPoint early;  // the exact steps below the tenth report point
  std::size_t report = 0;
  for (const std::uint64_t n : at) {
    RunPoint p;
    if (n < rp::point(10)) {
      if (!stepTo(early, n, a)) break;
      p = early;
    } else {
      const std::uint64_t before = rp::point(rp::countUpTo(n));
      while (report < reports.size() && reports[report].n < before) ++report;
      if (report == reports.size()) break;  // the run finished before
      p = reports[report];
      if (!stepTo(p, n, a)) break;
    }
    points.push_back(p);
    if (p.s > a) break;
  }
  return points;
}

std::optional<RunPoint> finishOfRun(double a) {
  bool stop = false;
  SamplingView view({}, stop);
  try {
    if (runFast(a, 0, view, stop) == RunOutcome::Finished) return view.last();
  } catch (const EOverflow&) {
    // An a so high that the first report overflows: s never gets there either.
  }
  return std::nullopt;
}

RunPoint stallOfRun() {
  // s stops in the binade it has at the end. There, after the class of 1 ulp,
  // the steps add half an ulp at most: the tie goes to the even neighbour, so an
  // odd s takes one more ulp, an even one none (step_classes.h).
  bool stop = false;
  SamplingView view({}, stop);
  runFast(kNeverReached, 0, view, stop);
  const Binade binade(std::ilogb(view.last().s));
  const std::uint64_t endOfOneUlp = binade.endOfClass({1, 1});
  const RunPoint there = pointsOfRun({endOfOneUlp}).at(0);
  if ((bitsOf(there.s) & 1) == 0) return there;
  return {there.n + 1, addTerm(there.s, there.n + 1)};
}

}  // namespace series
