// The 60 Hz limit of the window's and the page's refresh, on a clock the test sets.
#include "series/run/refresh_throttle.h"

#include <gtest/gtest.h>

namespace {

using series::RefreshThrottle;

TEST(RefreshThrottle, DueOnceAnIntervalHasPassedSinceTheLastShowing) {
  double now = 0;
  RefreshThrottle refresh([&] { return now; });
  EXPECT_FALSE(refresh.due()) << "the start counts as shown";
  now += RefreshThrottle::kIntervalMs / 2;
  EXPECT_FALSE(refresh.due());
  now = RefreshThrottle::kIntervalMs;
  EXPECT_TRUE(refresh.due());
  EXPECT_TRUE(refresh.due()) << "asking does not restart it";
  refresh.shown();
  EXPECT_FALSE(refresh.due());
  now += 10 * RefreshThrottle::kIntervalMs;  // a long pause: due once, not ten times
  EXPECT_TRUE(refresh.due());
  refresh.shown();
  EXPECT_FALSE(refresh.due());
}

}  // namespace
