/*
 * Keeps recent death times in a sliding window, plus a count of deaths since that window
 * overflowed; each new death updates both and yields the restart choice and the delay.
 */
#include "cefwrapper/restart_limiter.h"

#include <algorithm>

RestartLimiter::RestartLimiter(size_t max_restarts,
                               Clock::duration period,
                               Clock::duration first_delay,
                               Clock::duration max_delay)
    : max_restarts_(max_restarts),
      period_(period),
      first_delay_(first_delay),
      max_delay_(max_delay) {}

RestartLimiter::Decision RestartLimiter::OnProcessDied(Clock::time_point now) {
  if (any_death_ && now - last_death_ > max_delay_) {
    deaths_past_limit_ = 0;
  }
  any_death_ = true;
  last_death_ = now;
  while (!deaths_.empty() && now - deaths_.front() >= period_) {
    deaths_.pop_front();
  }
  deaths_.push_back(now);
  Decision decision{deaths_.size() <= max_restarts_};
  if (!decision.restart || deaths_past_limit_ > 0) {
    ++deaths_past_limit_;
  }
  if (deaths_past_limit_ >= 2) {
    Clock::duration delay = first_delay_;
    // With a first delay of 10 s and a maximum of 60 s, counts 2, 3, 4 and 5 give 10, 20, 40 and
    // 60 s. Stopping at the maximum also bounds the doubling.
    for (size_t i = 2; i < deaths_past_limit_ && delay < max_delay_; ++i) {
      delay *= 2;
    }
    decision.delay = std::min(delay, max_delay_);
  }
  return decision;
}
