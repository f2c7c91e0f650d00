// See direct_connections.h.

#include "src/common/direct_connections.h"

#include <gio/gio.h>

namespace cefcompat {

void UseDirectConnections() {
  static const char kResolverVariable[] = "GIO_USE_PROXY_RESOLVER";
  if (g_getenv(kResolverVariable)) {
    return;
  }
  // GIO picks a process's default resolver once, by this variable; it is
  // taken away again so that processes started later pick their own.
  g_setenv(kResolverVariable, "dummy", TRUE);
  g_proxy_resolver_get_default();
  g_unsetenv(kResolverVariable);
}

}  // namespace cefcompat
