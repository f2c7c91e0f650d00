// Which requests the debugging port's front passes on to WebKit's inspector,
// and that a request waiting while all of the front's connections are busy
// is served once one ends.

#include "src/browser/inspector_front.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/compat/race_scheduling.h"
#include "tests/compat/socket_test_util.h"

namespace {

std::string Head(const std::string& headers) {
  return "GET /socket/1/1/WebPage HTTP/1.1\r\n" + headers + "\r\n";
}

const char kUpgrade[] =
    "Upgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
    "Sec-WebSocket-Version: 13\r\n";

TEST(InspectorFrontTest, OnlyTheLoopbackHostAndOwnOriginPass) {
  const struct {
    std::string headers;
    bool passes;
  } cases[] = {
      {"Host: 127.0.0.1:9222\r\n", true},
      {"Host: localhost:9222\r\n", true},
      {"host:LOCALHOST:9222\r\n", true},
      {"Host: 127.0.0.1:9222\r\n" + std::string(kUpgrade), true},
      {"Host: 127.0.0.1:9222\r\nOrigin: http://127.0.0.1:9222\r\n" +
           std::string(kUpgrade),
       true},
      {"Host: 127.0.0.1:9222\r\nOrigin: http://localhost:9222\r\n", true},
      // No Host, or one a web page's name resolves to (DNS rebinding).
      {"", false},
      {"Host: evil.example:9222\r\n", false},
      {"Host: 127.0.0.1\r\n", false},
      {"Host: 127.0.0.1:9223\r\n", false},
      {"Host: 127.0.0.1:92220\r\n", false},
      {"Host: 127.0.0.1.evil.example:9222\r\n", false},
      {"Host: 127.0.0.1:9222\r\nHost: evil.example:9222\r\n", false},
      // Foreign origins, on upgrades and plain requests alike.
      {"Host: 127.0.0.1:9222\r\nOrigin: http://evil.example\r\n" +
           std::string(kUpgrade),
       false},
      {"Host: 127.0.0.1:9222\r\nOrigin: null\r\n" + std::string(kUpgrade),
       false},
      {"Host: 127.0.0.1:9222\r\nOrigin: http://127.0.0.1:9223\r\n", false},
      {"Host: 127.0.0.1:9222\r\nOrigin: https://127.0.0.1:9222\r\n", false},
      {"Host: 127.0.0.1:9222\r\nOrigin: app://localhost\r\n", false},
      {"Host: 127.0.0.1:9222\r\nOrigin: http://127.0.0.1:9222\r\n"
       "Origin: http://evil.example\r\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headers);
    EXPECT_EQ(cefcompat::CheckInspectorRequest(Head(c.headers), 9222).empty(),
              c.passes);
  }
}

TEST(InspectorFrontTest, PlainRequestsGoOnWithConnectionClose) {
  EXPECT_EQ(cefcompat::RewriteInspectorRequest(
                "GET / HTTP/1.1\r\nHost: 127.0.0.1:9222\r\n"
                "Connection: keep-alive\r\nKeep-Alive: timeout=5\r\n"
                "Accept: */*\r\n\r\n"),
            "GET / HTTP/1.1\r\nHost: 127.0.0.1:9222\r\nAccept: */*\r\n"
            "Connection: close\r\n\r\n");
  const std::string upgrade =
      Head("Host: 127.0.0.1:9222\r\n" + std::string(kUpgrade));
  EXPECT_EQ(cefcompat::RewriteInspectorRequest(upgrade), upgrade);
}

// As many as the front serves at once.
const int kBusyConnections = 16;
const int kRounds = 10;

// A loopback port that is free now, or 0.
int FreeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  int port = 0;
  if (fd >= 0 &&
      bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  if (fd >= 0) {
    close(fd);
  }
  return port;
}

// A connection to the loopback |port|; -1 on failure. The UI thread's loop
// turns while it waits: the front takes peers only there, and when its
// backlog is full (connections of an earlier round not yet let go by their
// idle-priority workers) the kernel lets a peer in only at its next try,
// after the front has made room. A blocking connect would hold the UI
// thread the whole time and fail after the kernel's last try.
int Connect(int port) {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    return -1;
  }
  bool connected = connect(fd, reinterpret_cast<sockaddr*>(&address),
                           sizeof(address)) == 0 ||
                   errno == EINPROGRESS;
  const gint64 give_up = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  pollfd ready = {fd, POLLOUT, 0};
  while (connected) {
    const int n = poll(&ready, 1, 10);
    if (n > 0) {
      break;
    }
    connected = (n == 0 || errno == EINTR) && g_get_monotonic_time() < give_up;
    compat_test::RunReady();
  }
  int error = 0;
  socklen_t length = sizeof(error);
  if (!connected ||
      getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
      error != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Accepting resumes just as the waiting request is ready, when an accept
// that is not fully set up before the UI thread dispatches it crashes.
TEST(InspectorFrontTest, RequestWaitingBehindBusyConnectionsIsServed) {
  const compat_test::RaceScheduling race_scheduling;
  ASSERT_TRUE(race_scheduling.ok());
  const int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  // Nothing listens on the private port: the request below is refused by
  // the front itself.
  ASSERT_TRUE(cefcompat::StartInspectorFront(port, FreeLoopbackPort()));
  // Wakes the waits below now and then, so that they can give up.
  guint ticks = g_timeout_add(
      100, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  const std::string request =
      "GET /json HTTP/1.1\r\nHost: evil.example:" + std::to_string(port) +
      "\r\n\r\n";

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // Every connection busy: the front takes them all, then stops accepting.
    // Each is taken before the next comes: the listening backlog is short.
    std::vector<int> busy;
    for (int i = 0; i < kBusyConnections; ++i) {
      busy.push_back(Connect(port));
      ASSERT_GE(busy.back(), 0);
      compat_test::RunReady();
    }

    // A request queues behind them (its answer is read on another thread:
    // it blocks); then the busy connections leave.
    const int waiting = Connect(port);
    ASSERT_GE(waiting, 0);
    ASSERT_EQ(write(waiting, request.data(), request.size()),
              static_cast<ssize_t>(request.size()));
    std::string answer;
    std::atomic<bool> answered{false};
    std::thread reader([&] {
      char buffer[1024];
      ssize_t n;
      while ((n = read(waiting, buffer, sizeof(buffer))) > 0) {
        answer.append(buffer, static_cast<size_t>(n));
      }
      answered = true;
      g_main_context_wakeup(nullptr);
    });
    for (int fd : busy) {
      close(fd);
    }
    // Until answered (a hang guard only).
    const gint64 give_up = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
    while (!answered && g_get_monotonic_time() < give_up) {
      g_main_context_iteration(nullptr, TRUE);
    }
    if (!answered) {
      shutdown(waiting, SHUT_RDWR);
    }
    reader.join();
    close(waiting);
    ASSERT_EQ(answer.rfind("HTTP/1.1 403 Forbidden\r\n", 0), 0u) << answer;
  }

  g_source_remove(ticks);
  cefcompat::StopInspectorFront();
  compat_test::RunReady();
}

}  // namespace
