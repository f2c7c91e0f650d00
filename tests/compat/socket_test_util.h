// What the socket service tests share: connecting peers and turning the UI
// thread's loop by hand.
#ifndef TESTS_COMPAT_SOCKET_TEST_UTIL_H_
#define TESTS_COMPAT_SOCKET_TEST_UTIL_H_

#include <sys/socket.h>

namespace compat_test {

// A stream socket of |family| connected to |address|; -1 on failure.
int ConnectStream(int family, const sockaddr* address, socklen_t length);

// Runs what is ready on the UI thread's context, without waiting.
void RunReady();

}  // namespace compat_test

#endif  // TESTS_COMPAT_SOCKET_TEST_UTIL_H_
