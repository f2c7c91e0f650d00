#include "cefwrapper/restart_limiter.h"

RestartLimiter::RestartLimiter(size_t max_restarts, Clock::duration period)
    : max_restarts_(max_restarts), period_(period) {}

bool RestartLimiter::OnProcessDied(Clock::time_point now) {
  while (!deaths_.empty() && now - deaths_.front() >= period_) {
    deaths_.pop_front();
  }
  deaths_.push_back(now);
  return deaths_.size() <= max_restarts_;
}
