// The browser process's variables: added at the top of start-up, and after
// that only given values or removed, so that the environment's array never
// moves under another thread's getenv. Each case runs in a forked child,
// which may change its environment freely.

#include "src/browser/process_environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

extern char** environ;

namespace {

using cefcompat::kInspectorServerVariable;
using cefcompat::kMediaProtocolsVariable;

std::string Value(const char* name) {
  const char* value = getenv(name);
  return value ? "'" + std::string(value) + "'" : "unset";
}

// Start-up as CefExecuteProcess and CefInitialize go through it, with the
// inspector on or off. Prints what WebKit would see when it makes its
// context, what is left after, and whether the array moved: a getenv of
// another thread may be walking it (no thread is started here, as a forked
// child under the ARM emulator cannot start one).
void StartUpAndReport(bool inspector) {
  cefcompat::ReserveEnvironment();
  char** array = environ;
  if (inspector) {
    cefcompat::SetEnvironmentValue(kInspectorServerVariable, "127.0.0.1:6665");
  } else {
    cefcompat::DropInspectorPlaceholder();
  }
  cefcompat::SetEnvironmentValue(kMediaProtocolsVariable,
                                 "http,https,blob,app");
  std::string seen =
      Value(kInspectorServerVariable) + " " + Value(kMediaProtocolsVariable);
  unsetenv(kInspectorServerVariable);
  std::fprintf(stderr, "<%s> <%s> <%s>\n", seen.c_str(),
               Value(kInspectorServerVariable).c_str(),
               environ == array ? "array kept" : "array moved");
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(ProcessEnvironmentDeathTest, VariablesAreAddedOnlyAtTheTop) {
  const struct {
    const char* user_inspector;  // the user's own value, or null
    bool inspector;              // the debugging port is on
    const char* expected;
  } cases[] = {
      {nullptr, true,
       "<'127.0.0.1:6665' 'http,https,blob,app'> <unset> <array kept>"},
      // The placeholder never reaches WebKit.
      {nullptr, false, "<unset 'http,https,blob,app'> <unset> <array kept>"},
      // A user's own address is the user's: kept while WebKit starts.
      {"127.0.0.1:7000", false,
       "<'127.0.0.1:7000' 'http,https,blob,app'> <unset> <array kept>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    unsetenv(kMediaProtocolsVariable);
    if (c.user_inspector) {
      setenv(kInspectorServerVariable, c.user_inspector, 1);
    } else {
      unsetenv(kInspectorServerVariable);
    }
    EXPECT_EXIT(StartUpAndReport(c.inspector), testing::ExitedWithCode(0),
                c.expected);
  }
  unsetenv(kInspectorServerVariable);
}

// The DMA-BUF switch as CefInitialize leaves it for WebKit, whether the
// array moved, and what the program learns of the user's own switches.
void ChooseDmabufAndReport(bool disabled) {
  cefcompat::ReserveEnvironment();
  char** array = environ;
  cefcompat::SetDmabufRendererDisabled(disabled);
  std::fprintf(stderr, "<%s> <%s> <user %d %d>\n",
               Value(cefcompat::kDisableDmabufVariable).c_str(),
               environ == array ? "array kept" : "array moved",
               cefcompat::UserSetDisableDmabuf(),
               cefcompat::UserSetDisableCompositing());
  std::fflush(stderr);
  std::_Exit(0);
}

TEST(ProcessEnvironmentDeathTest, TheUsersDmabufSwitchAlwaysStands) {
  const char* const kDmabuf = cefcompat::kDisableDmabufVariable;
  const char* const kCompositing = cefcompat::kDisableCompositingVariable;
  const struct {
    const char* user_dmabuf;       // the user's own value, or null
    const char* user_compositing;  // the user's own value, or null
    bool disabled;                 // what the program and board ask for
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, true, "<'1'> <array kept> <user 0 0>"},
      {nullptr, nullptr, false, "<unset> <array kept> <user 0 0>"},
      {"0", nullptr, true, "<'0'> <array kept> <user 1 0>"},
      {"1", "1", false, "<'1'> <array kept> <user 1 1>"},
      {nullptr, "0", true, "<'1'> <array kept> <user 0 1>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    if (c.user_dmabuf) {
      setenv(kDmabuf, c.user_dmabuf, 1);
    } else {
      unsetenv(kDmabuf);
    }
    if (c.user_compositing) {
      setenv(kCompositing, c.user_compositing, 1);
    } else {
      unsetenv(kCompositing);
    }
    EXPECT_EXIT(ChooseDmabufAndReport(c.disabled), testing::ExitedWithCode(0),
                c.expected);
  }
  unsetenv(kDmabuf);
  unsetenv(kCompositing);
}

}  // namespace
