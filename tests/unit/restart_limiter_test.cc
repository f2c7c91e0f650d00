#include "cefwrapper/restart_limiter.h"

#include <gtest/gtest.h>

namespace {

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
  RestartLimiter limiter(3, seconds(60));
  for (const auto& step : steps) {
    EXPECT_EQ(limiter.OnProcessDied(t0 + seconds(step.at)), step.allowed)
        << "death at " << step.at << " s";
  }
}

TEST(RestartLimiterTest, ZeroRestartsRefusesAtOnce) {
  RestartLimiter limiter(0, seconds(60));
  EXPECT_FALSE(limiter.OnProcessDied(RestartLimiter::Clock::now()));
}

}  // namespace
