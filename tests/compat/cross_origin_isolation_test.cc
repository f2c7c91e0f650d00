// Which pages cefcompat counts as cross-origin isolated: the custom schemes
// a program names with its switch, and the frames of those pages' origin.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/browser/scheme_registry.h"
#include "src/renderer/cross_origin_isolation.h"

namespace {

using Names = std::vector<std::string>;

TEST(IsolatedSchemesTest, OnlyRegisteredCustomSchemesCount) {
  const std::vector<cefcompat::SchemeInfo> custom = {{"app", 0}, {"Game", 0}};
  const struct {
    const char* list;
    Names expected;
  } cases[] = {
      {"app", {"app"}},
      {"", {}},
      {"APP,game", {"app", "game"}},
      {"game,app,app", {"game", "app"}},
      {"https,app,file", {"app"}},  // the engine's own schemes: not ours
      {"ap,apps,,app ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cefcompat::CustomSchemesIn(c.list, custom), c.expected) << c.list;
  }
  EXPECT_EQ(cefcompat::CustomSchemesIn("app", {}), Names());
}

TEST(IsolatedSchemesTest, FramesOfTheIsolatedPagesOriginAreIsolated) {
  const Names schemes = {"app"};
  const struct {
    const char* page;
    const char* frame;
    bool isolated;
  } cases[] = {
      {"app://localhost/index.html", "app://localhost/index.html", true},
      {"APP://localhost/", "app://localhost/sub/frame.html?x#y", true},
      {"app://localhost#/route", "app://localhost?v=1", true},
      // Another origin in the page, or the page on another scheme.
      {"app://localhost/", "app://other/frame.html", false},
      {"app://localhost/", "app://localhost:8080/", false},
      {"app://localhost/", "https://example.com/", false},
      {"https://example.com/", "https://example.com/", false},
      {"game://localhost/", "game://localhost/", false},
      {"apps://localhost/", "apps://localhost/", false},
      // Documents without an origin of their own.
      {"app://localhost/", "about:blank", false},
      {"app://localhost/", "data:text/html,x", false},
      {"", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cefcompat::IsIsolatedDocument(c.page, c.frame, schemes),
              c.isolated)
        << c.page << " " << c.frame;
  }
  EXPECT_FALSE(cefcompat::IsIsolatedDocument("app://localhost/",
                                             "app://localhost/", {}));
}

}  // namespace
