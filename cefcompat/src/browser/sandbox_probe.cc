// Probes bubblewrap the way WebKit's sandbox uses it.

#include "src/browser/sandbox_probe.h"

#include <errno.h>
#include <glib.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "include/base/cef_logging.h"

namespace cefcompat {

bool ProbeWebProcessSandbox() {
  gchar* found = g_find_program_in_path("bwrap");
  std::string bwrap = found ? found : "";
  g_free(found);
  if (bwrap.empty() &&
      g_file_test("/usr/bin/bwrap", G_FILE_TEST_IS_EXECUTABLE)) {
    bwrap = "/usr/bin/bwrap";
  }
  if (bwrap.empty()) {
    LOG(WARNING) << "bubblewrap (bwrap) is not installed: web processes run "
                    "without a sandbox";
    return false;
  }
  // Every namespace the web processes get; "true" from the host's own file
  // system, which bubblewrap mounts read-only as WebKit does.
  const gchar* const argv[] = {bwrap.c_str(),
                               "--unshare-all",
                               "--die-with-parent",
                               "--ro-bind",
                               "/",
                               "/",
                               "--proc",
                               "/proc",
                               "--dev",
                               "/dev",
                               "true",
                               nullptr};
  // Its complaint goes to a file, not a pipe, and the wait is for the
  // process itself: the engine starts its own processes on the main thread
  // meanwhile, and a pipe's write end caught by one of them (or by anything
  // bubblewrap leaves behind) would keep a wait for the pipe's end going
  // as long as that process lives, and the program from ever starting.
  int errors_fd = memfd_create("sandbox-probe", MFD_CLOEXEC);
  GPid pid = 0;
  GError* error = nullptr;
  gboolean ran = g_spawn_async_with_pipes_and_fds(
      nullptr, argv, nullptr,
      static_cast<GSpawnFlags>(
          G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
          G_SPAWN_STDOUT_TO_DEV_NULL |
          (errors_fd < 0 ? G_SPAWN_STDERR_TO_DEV_NULL : 0)),
      nullptr, nullptr, -1, -1, errors_fd, nullptr, nullptr, 0, &pid, nullptr,
      nullptr, nullptr, &error);
  int status = 0;
  bool works = false;
  if (ran) {
    pid_t waited;
    do {
      waited = waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    works = waited == pid && g_spawn_check_wait_status(status, nullptr);
    g_spawn_close_pid(pid);
  }
  if (!works) {
    std::string reason;
    if (error) {
      reason = error->message;
    } else if (errors_fd >= 0) {
      char buffer[1024];
      ssize_t n = pread(errors_fd, buffer, sizeof(buffer), 0);
      reason.assign(buffer, n > 0 ? static_cast<size_t>(n) : 0);
    }
    while (!reason.empty() &&
           (reason.back() == '\n' || reason.back() == '\r')) {
      reason.pop_back();
    }
    // Only the first line: bubblewrap explains itself in one.
    reason = reason.substr(0, reason.find('\n'));
    LOG(WARNING) << "bubblewrap cannot make the sandbox's namespaces here ("
                 << reason << "): web processes run without a sandbox";
  }
  if (error) {
    g_error_free(error);
  }
  if (errors_fd >= 0) {
    close(errors_fd);
  }
  return works;
}

}  // namespace cefcompat
