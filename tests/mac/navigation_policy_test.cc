#include "macshell/navigation_policy.h"

#include <gtest/gtest.h>

namespace macshell {
namespace {

using D = NavigationDecision;
using T = TargetFrame;

TEST(NavigationPolicy, DecidesByTargetFrameAndUrl) {
  const struct {
    TargetFrame target;
    const char* url;
    NavigationDecision expected;
  } cases[] = {
      // The main frame stays on app URLs and opens nothing outside.
      {T::kMainFrame, "app://app.localhost/index.html", D::kAllow},
      {T::kMainFrame, "app://app.localhost/", D::kAllow},
      {T::kMainFrame, "app://other.host/index.html", D::kCancel},
      {T::kMainFrame, "app://app.localhost", D::kCancel},
      {T::kMainFrame, "app://app.localhost.evil.example/", D::kCancel},
      {T::kMainFrame, "https://example.com/", D::kCancel},
      {T::kMainFrame, "about:blank", D::kCancel},
      // Iframes may load anything.
      {T::kOtherFrame, "https://example.com/embed", D::kAllow},
      {T::kOtherFrame, "about:blank", D::kAllow},
      // New windows: web and mail addresses go to the system, the rest is
      // dropped.
      {T::kNone, "https://example.com/", D::kOpenOutsideAndCancel},
      {T::kNone, "HTTP://example.com/a b", D::kOpenOutsideAndCancel},
      {T::kNone, "mailto:someone@example.com", D::kOpenOutsideAndCancel},
      {T::kNone, "app://app.localhost/other.html", D::kCancel},
      {T::kNone, "file:///Applications/Calculator.app", D::kCancel},
      {T::kNone, "javascript:alert(1)", D::kCancel},
      {T::kNone, "about:blank", D::kCancel},
      {T::kNone, "", D::kCancel},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecideNavigation(c.target, c.url), c.expected)
        << "target " << static_cast<int>(c.target) << " url " << c.url;
  }
}

}  // namespace
}  // namespace macshell
