// One browser process per data folder: a lock file and a Unix socket in the
// folder. A later start hands its command line and current folder to the
// running instance, whose OnAlreadyRunningAppRelaunch runs on its UI thread.
#ifndef CEFCOMPAT_SRC_BROWSER_PROCESS_SINGLETON_H_
#define CEFCOMPAT_SRC_BROWSER_PROCESS_SINGLETON_H_

#include <string>

namespace cefcompat {

class ProcessSingleton {
 public:
  enum Result { kAcquired, kNotified, kFailed };

  // Takes the folder's lock, or hands argv to the instance that holds it.
  // The lock is an flock, so a killed instance leaves nothing that blocks.
  static Result Acquire(const std::string& folder, int argc, char** argv);
  // Accepts hand-overs from later starts (after the UI is up).
  static void StartListening();
  // Stops listening and drops the lock.
  static void Release();
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_PROCESS_SINGLETON_H_
