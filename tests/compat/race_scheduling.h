// Scheduling under which races between the UI thread and GLib's pool
// workers show: one core, and workers that yield it to any thread they wake,
// so that the UI thread woken by a worker runs before that worker goes on,
// as often happens on a loaded machine.
#ifndef TESTS_COMPAT_RACE_SCHEDULING_H_
#define TESTS_COMPAT_RACE_SCHEDULING_H_

#include <sched.h>

namespace compat_test {

// Holds this process to one core while it lives. Pool workers keep their
// low priority: GLib gives every thread of its shared pools the scheduling
// of the thread that makes the first such pool, so this must come before
// any shared GLib thread pool is made.
class RaceScheduling {
 public:
  RaceScheduling();
  ~RaceScheduling();
  RaceScheduling(const RaceScheduling&) = delete;
  RaceScheduling& operator=(const RaceScheduling&) = delete;

  // False if the process could not be held to one core.
  bool ok() const { return ok_; }

 private:
  cpu_set_t all_;
  bool ok_ = false;
};

}  // namespace compat_test

#endif  // TESTS_COMPAT_RACE_SCHEDULING_H_
