// The UI and web processes connect directly, without touching the
// environment, which other threads may be reading and which the processes
// they start inherit. Each case runs in a forked child (a re-executed one
// would not start under an emulator): GIO keeps its default resolver for
// the whole process.

#include "src/common/direct_connections.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

size_t EnvironmentSize() {
  size_t n = 0;
  while (environ[n]) {
    ++n;
  }
  return n;
}

// Prints "<resolver's answer for an http URL> <the resolver's type>
// <environment untouched>" to stderr and exits, for EXPECT_EXIT to match.
// The desktop's resolver is not made: it may start threads, which an
// emulated forked child cannot.
void ResolveAndReport() {
  char** environment = environ;
  size_t size = EnvironmentSize();
  cefcompat::UseDirectConnections();
  GProxyResolver* resolver = g_proxy_resolver_get_default();
  gchar** proxies = nullptr;
  const char* type = G_OBJECT_TYPE_NAME(resolver);
  if (g_strcmp0(type, "CefCompatDirectResolver") == 0 ||
      g_strcmp0(type, "GDummyProxyResolver") == 0) {
    proxies = g_proxy_resolver_lookup(resolver, "http://example.com/", nullptr,
                                      nullptr);
  }
  std::fprintf(stderr, "<%s> <%s> <%s>\n",
               proxies && proxies[0] ? proxies[0] : "none",
               G_OBJECT_TYPE_NAME(resolver),
               environ == environment && EnvironmentSize() == size
                   ? "environment untouched"
                   : "environment changed");
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(DirectConnectionsDeathTest, ProxiesOfTheDesktopAreSkipped) {
  setenv("http_proxy", "http://127.0.0.1:9/", 1);
  unsetenv("no_proxy");
  unsetenv("GIO_USE_PROXY_RESOLVER");
  EXPECT_EXIT(ResolveAndReport(), testing::ExitedWithCode(0),
              "<direct://> <CefCompatDirectResolver> <environment untouched>");
  unsetenv("http_proxy");
}

TEST(DirectConnectionsDeathTest, TheUsersChoiceOfResolverWins) {
  setenv("GIO_USE_PROXY_RESOLVER", "dummy", 1);
  EXPECT_EXIT(ResolveAndReport(), testing::ExitedWithCode(0),
              "<direct://> <GDummyProxyResolver> <environment untouched>");
  unsetenv("GIO_USE_PROXY_RESOLVER");
}

}  // namespace
