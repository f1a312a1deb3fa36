#include "series/engine/class_walk.h"

#include <algorithm>
#include <cmath>

#include "series/engine/bulk_kernels.h"
#include "series/engine/report_points.h"

namespace series {
namespace {

namespace rp = report_points;

constexpr int kGroups = 8;                 // groups of eight levels per call of the kernel
constexpr int kTableLevels = 8 * kGroups;  // levels whose ends the walk holds

class Walk {
 public:
  Walk(const Binade& binade, WalkPosition& at, const WalkLimits& limits, PassedPoint& passed)
      : binade_(binade),
        numerator_(binade.numerator()),
        classEnds_(kernels::chosen().classEnds),
        limits_(limits),
        passed_(passed),
        at_(at),
        level_(at.next.level),
        halfway_(at.next.halfway),
        first_(at.n + 1),
        ulps_(at.ulps),
        nextPoint_(limits.nextPoint),
        // The halfway class after level m holds about N / (2^23 m^2) n: below
        // this level more than one in 16 is not empty.
        halfwayCommonBelow_(static_cast<std::uint64_t>(
            std::sqrt(std::ldexp(static_cast<double>(binade.numerator()), -19)))) {}

  std::uint64_t run() {
    // Level 0 never ends (s stands still): the caller takes it as one stretch.
    while (level_ > 0) {
      if (!halfway_ && level_ > kTableLevels && groups()) continue;
      if (!oneLevel()) break;
    }
    if (walked_ == 0) return 0;
    at_.n = first_ - 1;
    at_.ulps = ulps_;
    // The class of the next step (the walk may have ended on an empty one).
    at_.next = ClassPlace::of(binade_.classByFormula(first_));
    return walked_;
  }

 private:
  // Whether a stretch of classes that ends at n = end with s = `after` ulps, each
  // step starting at most at `after` and adding at most `largest`, fits.
  bool fits(std::uint64_t end, std::uint64_t after, std::uint64_t largest,
            std::uint64_t classes) const {
    return end <= limits_.lastN && end < nextPoint_ && after <= limits_.aUlps &&
           endsClearOfTop(after + largest) && walked_ + classes <= limits_.classes;
  }

  // Eight levels at a time from the kernel's table, as long as they fit. Where a
  // group of the table holds no halfway class and the walk stands at its start,
  // the kernel's sum is added; otherwise the eight are taken in order, where
  // the parity of s decides each halfway class's first step.
  bool groups() {
    if (!tableHolds(level_ - 7)) fillTable();
    // Bounds for every group of this call: no step adds more than level_ ulps.
    const std::uint64_t endLimit = std::min(limits_.lastN, nextPoint_ - 1);
    const std::uint64_t ulpsLimit =
        std::min(limits_.aUlps, kHighestClearUlps - std::min(level_, kBinadeUlps));
    const std::uint64_t classesLimit = limits_.classes < 16 ? 0 : limits_.classes - 16;
    bool took = false;
    for (std::uint64_t i = tableTop_ - level_; i + 8 <= kTableLevels && level_ > 8;
         i = tableTop_ - level_) {
      const std::uint64_t* ends = ends_ + i;
      // A sum counts its first class from the previous group's last end.
      if (tableHasSums_ && i % 8 == 0 && halfwayLevels_[i / 8] == 0 &&
          first_ - 1 == (i == 0 ? tableBefore_ : ends_[i - 1])) {
        const std::uint64_t after = ulps_ + sums_[i / 8];
        if (ends[7] > endLimit || after > ulpsLimit || walked_ > classesLimit) break;
        ulps_ = after;
        first_ = ends[7] + 1;
        level_ -= 8;
        walked_ += 16;
      } else if (!takeEight(ends, halfEnds_ + i)) {
        break;
      }
      took = true;
    }
    return took;
  }

  // The eight levels from level_ down with their halfway classes, given where
  // each ends; tested as a whole at the end (n and s only grow). Takes none
  // where they do not fit.
  bool takeEight(const std::uint64_t* ends, const std::uint64_t* halfEnds) {
    std::uint64_t u = ulps_, before = first_ - 1;
    for (std::uint64_t j = 0; j < 8; ++j) {
      const std::uint64_t m = level_ - j, k = m - 1;
      u += m * (ends[j] - before);  // the class of m ulps, before + 1 .. ends[j]
      // The halfway class of k + 1/2 ulps: its first step adds 1 - 2 (k & 1)
      // more from an odd s than from an even one; then s is even
      // (StepClass::incrementFrom, without a branch).
      const std::uint64_t steps = halfEnds[j] - ends[j], fromEven = k + (k & 1);
      const std::uint64_t odd = (u & 1) & static_cast<std::uint64_t>(steps != 0);
      u += fromEven * steps + odd - 2 * (odd & k);
      before = halfEnds[j];
    }
    if (!fits(before, u, level_, 16)) return false;
    ulps_ = u;
    first_ = before + 1;
    level_ -= 8;
    walked_ += 16;
    return true;
  }

  // The rest of the class of level_ and the halfway class after it, one by one.
  bool oneLevel() {
    const ClassPlace level{level_, false}, halfwayLevel{level_, true};
    std::uint64_t end, halfEnd;
    if (tableHolds(level_)) {
      end = ends_[tableTop_ - level_];
      halfEnd = halfEnds_[tableTop_ - level_];
    } else {
      end = binade_.endOfClass(level.stepClass());
      halfEnd = binade_.endOfClass(halfwayLevel.stepClass());
    }
    if (!halfway_) {
      if (!add(end, level.stepClass())) return false;
      halfway_ = true;
    }
    if (!add(halfEnd, halfwayLevel.stepClass())) return false;
    halfway_ = false;
    --level_;
    return true;
  }

  // The class c from first_ to `end`; false where it does not fit the limits.
  bool add(std::uint64_t end, StepClass c) {
    if (end < first_) return true;  // empty
    const auto fromEven = static_cast<std::uint64_t>(c.fromEven);
    const std::uint64_t firstInc = c.incrementFrom(ulps_);
    const auto largest = static_cast<std::uint64_t>(c.largest());
    std::uint64_t rest;  // what the steps after the first add
    if (__builtin_mul_overflow(fromEven, end - first_, &rest) || rest > kBinadeUlps) return false;
    const std::uint64_t after = ulps_ + firstInc + rest;
    const std::uint64_t lastStart = end == first_ ? ulps_ : after - fromEven;
    if (end > limits_.lastN || after > limits_.aUlps || !endsClearOfTop(lastStart + largest) ||
        walked_ + 1 > limits_.classes) {
      return false;
    }
    if (end >= nextPoint_) {  // report points passed over: keep the last one
      const std::uint64_t p = rp::point(rp::countUpTo(end));
      passed_ = {p, ulps_ + firstInc + fromEven * (p - first_)};
      nextPoint_ = rp::pointAfter(end);
    }
    ulps_ = after;
    first_ = end + 1;
    walked_ += 1;
    return true;
  }

  // The kernel's table for the levels level_ down to level_ - kTableLevels + 1,
  // counted from first_ (its sums hold only for that start).
  void fillTable() {
    tableTop_ = level_;
    tableBefore_ = first_ - 1;
    tableHasSums_ = level_ >= halfwayCommonBelow_;
    classEnds_(numerator_, level_, first_ - 1, kGroups, sums_, ends_, halfEnds_, halfwayLevels_,
               !tableHasSums_);
  }
  bool tableHolds(std::uint64_t m) const {
    return tableTop_ != 0 && m <= tableTop_ && m + kTableLevels > tableTop_;
  }

  const Binade& binade_;
  const std::uint64_t numerator_;
  const kernels::ClassEnds classEnds_;
  const WalkLimits& limits_;
  PassedPoint& passed_;
  WalkPosition& at_;
  std::uint64_t level_;
  bool halfway_;
  std::uint64_t first_;  // the next n to step
  std::uint64_t ulps_;
  std::uint64_t nextPoint_;
  const std::uint64_t halfwayCommonBelow_;
  std::uint64_t walked_ = 0;
  // Level tableTop_ - i ends at ends_[i], its halfway class at halfEnds_[i].
  std::uint64_t tableTop_ = 0;
  std::uint64_t tableBefore_ = 0;  // the end before the table's first class
  bool tableHasSums_ = false;
  alignas(64) std::uint64_t ends_[kTableLevels];
  alignas(64) std::uint64_t halfEnds_[kTableLevels];
  std::uint64_t sums_[kGroups];
  std::uint8_t halfwayLevels_[kGroups];
};

}  // namespace

std::uint64_t walkClasses(const Binade& binade, WalkPosition& at, const WalkLimits& limits,
                          PassedPoint& passed) {
  return Walk(binade, at, limits, passed).run();
}

}  // namespace series
