/*
 * Opens close-on-exec stream sockets whose descriptor the caller must close, and turns GLib's
 * default main context until nothing is ready.
 */
#include "tests/compat/socket_test_util.h"

#include <unistd.h>

#include <glib.h>

namespace compat_test {

int ConnectStream(int family, const sockaddr* address, socklen_t length) {
  int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, address, length) != 0) {
    close(fd);
    fd = -1;
  }
  return fd;
}

void RunReady() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

}  // namespace compat_test
