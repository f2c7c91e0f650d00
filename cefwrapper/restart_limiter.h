#ifndef CEFWRAPPER_RESTART_LIMITER_H_
#define CEFWRAPPER_RESTART_LIMITER_H_

#include <chrono>
#include <cstddef>
#include <deque>

// Decides whether a page whose process died may be loaded again: not once
// it died more than |max_restarts| times within |period|, so that a page
// that kills its process at once doesn't keep a board busy forever.
//
// Threading: not thread-safe; the client handler uses it on the UI thread.
class RestartLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RestartLimiter(size_t max_restarts, Clock::duration period);

  // Records a death at |now|; true when the page may be loaded again.
  bool OnProcessDied(Clock::time_point now);

 private:
  const size_t max_restarts_;
  const Clock::duration period_;
  // Deaths within the last |period_|, oldest first.
  std::deque<Clock::time_point> deaths_;
};

#endif  // CEFWRAPPER_RESTART_LIMITER_H_
