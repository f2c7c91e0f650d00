// Which requests the debugging port's front passes on to WebKit's inspector.

#include "src/browser/inspector_front.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
