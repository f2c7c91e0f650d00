#include "cefwrapper/restart_limiter.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::minutes;
using std::chrono::seconds;

TEST(RestartLimiterTest, AllowsAFewDeathsPerPeriodThenRefuses) {
  const RestartLimiter::Clock::time_point t0;
  const struct {
    int at;  // seconds after t0
    bool allowed;
  } steps[] = {
      {0, true},   {10, true},  {20, true},
      {30, false},               // a fourth within 60 s
      {80, true},                // of the earlier ones only 30 s is within 60 s
      {85, true},  {89, false},  // 30, 80, 85 and 89 s
      {200, true},               // a quiet period forgets everything
      {201, true}, {202, true}, {203, false},
  };
  RestartLimiter limiter(3, seconds(60), seconds(5), minutes(10));
  for (const auto& step : steps) {
    EXPECT_EQ(limiter.OnProcessDied(t0 + seconds(step.at)).restart,
              step.allowed)
        << "death at " << step.at << " s";
  }
}

TEST(RestartLimiterTest, ZeroRestartsRefusesAtOnce) {
  RestartLimiter limiter(0, seconds(60), seconds(5), minutes(10));
  RestartLimiter::Decision decision =
      limiter.OnProcessDied(RestartLimiter::Clock::now());
  EXPECT_FALSE(decision.restart);
  EXPECT_EQ(seconds(0), decision.delay);
}

// A process that dies whatever it shows: each death comes as soon as the
// delay before it has passed.
TEST(RestartLimiterTest, PastTheLimitEachLoadWaitsTwiceAsLongUpToTheCap) {
  const RestartLimiter::Clock::time_point t0;
  const struct {
    int at;  // seconds after t0
    bool restart;
    int delay;  // seconds
  } steps[] = {
      {0, true, 0},
      {1, true, 0},
      {2, true, 0},
      {3, false, 0},  // the limit: the error page at once
      {4, false, 5},
      {9, false, 10},
      {19, false, 20},
      {39, false, 40},  // 9, 19 and 39 s within 60 s, with this one
      {79, true, 80},   // only 39 s within 60 s: the page again, later
      {159, true, 160},
      {319, true, 320},
      {639, true, 600},  // the cap
      {1239, true, 600},
      // Quiet for longer than the cap: as at first.
      {1900, true, 0},
      {1901, true, 0},
      {1902, true, 0},
      {1903, false, 0},
      {1904, false, 5},
  };
  RestartLimiter limiter(3, seconds(60), seconds(5), minutes(10));
  for (const auto& step : steps) {
    RestartLimiter::Decision decision =
        limiter.OnProcessDied(t0 + seconds(step.at));
    EXPECT_EQ(step.restart, decision.restart) << "death at " << step.at;
    EXPECT_EQ(seconds(step.delay), decision.delay) << "death at " << step.at;
  }
}

}  // namespace
