/*
 * Pins the calling thread, and so threads it starts later, to the first allowed core, then has
 * GLib's first shared pool made under idle scheduling; the destructor restores the saved mask.
 */
#include "tests/compat/race_scheduling.h"

#include <glib.h>

#include <thread>

namespace compat_test {

RaceScheduling::RaceScheduling() {
  if (sched_getaffinity(0, sizeof(all_), &all_) != 0) {
    return;
  }
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (CPU_ISSET(cpu, &all_)) {
      CPU_SET(cpu, &one);
      break;
    }
  }
  ok_ = sched_setaffinity(0, sizeof(one), &one) == 0;
  // A separate thread takes the idle policy, so the caller keeps its own.
  std::thread([] {
    sched_param param = {};
    if (sched_setscheduler(0, SCHED_IDLE, &param) == 0) {
      g_thread_pool_free(g_thread_pool_new([](gpointer, gpointer) {}, nullptr,
                                           1, FALSE, nullptr),
                         FALSE, TRUE);
    }
  }).join();
}

RaceScheduling::~RaceScheduling() {
  if (ok_) {
    sched_setaffinity(0, sizeof(all_), &all_);
  }
}

}  // namespace compat_test
