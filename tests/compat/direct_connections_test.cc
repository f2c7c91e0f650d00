// The UI and web processes connect directly, and leave the choice of proxy
// resolver to the processes they start. Each case runs in a forked child
// (a re-executed one would not start under an emulator): GIO keeps its
// default resolver for the whole process.

#include "src/common/direct_connections.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Prints "<resolver's answer for an http URL> <GIO_USE_PROXY_RESOLVER>" to
// stderr and exits, for EXPECT_EXIT to match.
void ResolveAndReport() {
  cefcompat::UseDirectConnections();
  gchar** proxies = g_proxy_resolver_lookup(
      g_proxy_resolver_get_default(), "http://example.com/", nullptr, nullptr);
  const char* variable = g_getenv("GIO_USE_PROXY_RESOLVER");
  std::fprintf(stderr, "<%s> <%s>\n",
               proxies && proxies[0] ? proxies[0] : "none",
               variable ? variable : "unset");
  std::fflush(stderr);
  std::_Exit(0);
}

// Prints "<GIO_USE_PROXY_RESOLVER>" after the call and exits. The user's
// resolver itself is not made: it may start threads, which an emulated
// forked child cannot.
void ReportVariable() {
  cefcompat::UseDirectConnections();
  const char* variable = g_getenv("GIO_USE_PROXY_RESOLVER");
  std::fprintf(stderr, "<%s>\n", variable ? variable : "unset");
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(DirectConnectionsDeathTest, ProxiesOfTheDesktopAreSkipped) {
  setenv("http_proxy", "http://127.0.0.1:9/", 1);
  unsetenv("no_proxy");
  unsetenv("GIO_USE_PROXY_RESOLVER");
  EXPECT_EXIT(ResolveAndReport(), testing::ExitedWithCode(0),
              "<direct://> <unset>");
  unsetenv("http_proxy");
}

TEST(DirectConnectionsDeathTest, TheUsersChoiceOfResolverStays) {
  setenv("GIO_USE_PROXY_RESOLVER", "libproxy", 1);
  EXPECT_EXIT(ReportVariable(), testing::ExitedWithCode(0), "<libproxy>");
  unsetenv("GIO_USE_PROXY_RESOLVER");
}

}  // namespace
