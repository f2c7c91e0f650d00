// Probes bubblewrap the way WebKit's sandbox uses it.

#include "src/browser/sandbox_probe.h"

#include <glib.h>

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
  const gchar* argv[] = {bwrap.c_str(),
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
  gchar* errors = nullptr;
  gint status = 0;
  GError* error = nullptr;
  gboolean ran =
      g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                   static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH |
                                            G_SPAWN_STDOUT_TO_DEV_NULL),
                   nullptr, nullptr, nullptr, &errors, &status, &error);
  bool works = ran && g_spawn_check_wait_status(status, nullptr);
  if (!works) {
    std::string reason = error ? error->message : (errors ? errors : "");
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
  g_free(errors);
  return works;
}

}  // namespace cefcompat
