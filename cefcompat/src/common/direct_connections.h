// WebKit's inspector connects each of its processes to its server over
// loopback with a GSocketClient, which first asks the desktop for its proxy
// settings (libproxy, GSettings, a D-Bus session bus): tens of milliseconds
// of every start for connections that no proxy may carry.
#ifndef CEFCOMPAT_SRC_COMMON_DIRECT_CONNECTIONS_H_
#define CEFCOMPAT_SRC_COMMON_DIRECT_CONNECTIONS_H_

namespace cefcompat {

// Makes GIO connect this process's sockets directly, never through a proxy.
// Only for processes that connect nowhere but loopback: the UI process and
// the web processes (pages load through WebKit's network process, which
// keeps the desktop's proxies). Touches neither the environment nor the
// processes started later. A GIO_USE_PROXY_RESOLVER set by the user wins.
// Main thread, before anything asked GIO for its default resolver.
void UseDirectConnections();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_DIRECT_CONNECTIONS_H_
