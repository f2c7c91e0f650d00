// One browser process per data folder: a lock file in the folder, and a Unix
// socket in a folder that only this user can enter (under XDG_RUNTIME_DIR, or
// a private folder in /tmp), linked from the data folder. A later start hands
// its command line and current folder to the running instance, whose
// OnAlreadyRunningAppRelaunch runs on its UI thread. Both sides check that
// the other end is the same user (SO_PEERCRED), and every read and write has
// a time limit.
#ifndef CEFCOMPAT_SRC_BROWSER_PROCESS_SINGLETON_H_
#define CEFCOMPAT_SRC_BROWSER_PROCESS_SINGLETON_H_

#include <string>

namespace cefcompat {

class ProcessSingleton {
 public:
  enum Result { kAcquired, kNotified, kFailed };

  // Takes the folder's lock, or hands argv to the instance that holds it.
  // The lock is an flock, so a killed instance leaves nothing that blocks.
  // Gives up (kFailed) after kTimeoutSeconds.
  static Result Acquire(const std::string& folder, int argc, char** argv);
  // Accepts hand-overs from later starts (after the UI is up).
  static void StartListening();
  // Stops listening, removes the socket and its link, and drops the lock.
  static void Release();

  // The longest a later start waits for the running instance, and the limit
  // of each write on the socket and of reading a whole message from it.
  static constexpr int kTimeoutSeconds = 5;
  static constexpr int kIoTimeoutSeconds = 2;
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_PROCESS_SINGLETON_H_
