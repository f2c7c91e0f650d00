// The remote debugging port. WebKit's inspector server checks neither the
// Host nor the Origin of what it is sent, so any web page could reach it (a
// WebSocket from a foreign page, or a DNS-rebound name). It listens on a
// private loopback port instead, and this front on the public port passes on
// only requests that a web page cannot make: Host "127.0.0.1:<port>" or
// "localhost:<port>", and no Origin other than the port's own.
#ifndef CEFCOMPAT_SRC_BROWSER_INSPECTOR_FRONT_H_
#define CEFCOMPAT_SRC_BROWSER_INSPECTOR_FRONT_H_

#include <string>

namespace cefcompat {

// Empty when the request whose head (request line and headers) is |head|
// may pass to the inspector on |port|; otherwise why it may not.
std::string CheckInspectorRequest(const std::string& head, int port);

// The head to send on: for requests that are not WebSocket upgrades,
// "Connection: close", so that a connection never carries a second request
// past the check.
std::string RewriteInspectorRequest(const std::string& head);

// Listens on 127.0.0.1:|public_port| and forwards checked requests to
// 127.0.0.1:|private_port|. False if the port cannot be opened. UI thread.
bool StartInspectorFront(int public_port, int private_port);

// Stops listening and ends the connections. UI thread.
void StopInspectorFront();

// True while a client of the debugging port is connected (an inspector may
// be looking at a page, perhaps stopped at a breakpoint). Any thread.
bool InspectorSessionOpen();

// A loopback port for WebKit's own server that is free now and that web
// pages cannot connect to (browsers refuse a fixed list of ports), or 0.
int PickPrivateInspectorPort();

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_INSPECTOR_FRONT_H_
