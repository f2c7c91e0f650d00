#ifndef CEFWRAPPER_RESTART_LIMITER_H_
#define CEFWRAPPER_RESTART_LIMITER_H_

#include <chrono>
#include <cstddef>
#include <deque>

// Decides what follows the death of a page's process: the page is loaded
// again, unless it died more than |max_restarts| times within |period|, so
// that a page that kills its process at once doesn't keep a board busy
// forever. Once that has happened, whatever is shown next (an error page, or
// the page after a quiet period) waits first, |first_delay| after the second
// such death and twice as long after each further one, up to |max_delay|:
// a process that dies whatever it shows (a broken install, memory that is
// not there) is then started a few times an hour, not several times a
// second. A death more than |max_delay| after the one before starts afresh.
//
// Threading: not thread-safe; the client handler uses it on the UI thread.
class RestartLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  struct Decision {
    bool restart;             // load the page again; else an error page
    Clock::duration delay{};  // wait this long before loading anything
  };

  RestartLimiter(size_t max_restarts,
                 Clock::duration period,
                 Clock::duration first_delay,
                 Clock::duration max_delay);

  // Records a death at |now|.
  Decision OnProcessDied(Clock::time_point now);

 private:
  const size_t max_restarts_;
  const Clock::duration period_;
  const Clock::duration first_delay_;
  const Clock::duration max_delay_;
  // Deaths within the last |period_|, oldest first.
  std::deque<Clock::time_point> deaths_;
  bool any_death_ = false;
  Clock::time_point last_death_;
  // Deaths since the limit was last passed, that one included; 0 while it
  // has not been.
  size_t deaths_past_limit_ = 0;
};

#endif  // CEFWRAPPER_RESTART_LIMITER_H_
