#pragma once
// How often a view shows the boxes during a run: at most about 60 times a second,
// however fast the reports come (the screen shows no more, and each showing costs).

#include <functional>
#include <utility>

namespace series {

class RefreshThrottle {
 public:
  static constexpr double kIntervalMs = 1000.0 / 60;

  // `nowMs`: the view's clock, in milliseconds from any fixed start.
  explicit RefreshThrottle(std::function<double()> nowMs)
      : nowMs_(std::move(nowMs)), lastMs_(nowMs_()) {}

  // Whether an interval has passed since the boxes were last shown (or since the
  // start).
  bool due() const { return nowMs_() - lastMs_ >= kIntervalMs; }
  // The boxes have just been shown.
  void shown() { lastMs_ = nowMs_(); }

 private:
  std::function<double()> nowMs_;
  double lastMs_;
};

}  // namespace series
