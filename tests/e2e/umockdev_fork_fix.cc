// Preloaded with umockdev's library wherever the fake pad is in view.
// umockdev 0.17 (Debian 12) holds mutexes of its own around every call with
// a path and leaves them locked in a child forked while another thread held
// one: WebKit forks to start its processes, and such a child waits for ever
// before it can exec, with the program waiting for it. umockdev 0.19.6
// unlocks them in the child; this does the same for the older one. Never
// instrumented, since every process of the program loads it.
#include <dlfcn.h>
#include <pthread.h>

namespace {

pthread_mutex_t* g_locks[2];

void UnlockInChild() {
  for (pthread_mutex_t* lock : g_locks) {
    if (lock) {
      *lock = PTHREAD_MUTEX_INITIALIZER;
    }
  }
}

__attribute__((constructor)) void Register() {
  // Found now: the child must not wait for the loader's lock either.
  g_locks[0] =
      static_cast<pthread_mutex_t*>(dlsym(RTLD_DEFAULT, "trap_path_lock"));
  g_locks[1] = static_cast<pthread_mutex_t*>(dlsym(RTLD_DEFAULT, "ioctl_lock"));
  pthread_atfork(nullptr, nullptr, UnlockInChild);
}

}  // namespace
