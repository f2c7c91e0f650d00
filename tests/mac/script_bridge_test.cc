/*
 * Checks the functions that sit between page script and the host window. A JSON message body is
 * read into an action, the action is set against the window's present state to decide on a toggle,
 * and a host message becomes script text for the page. A separate check tells the app's own pages
 * from others by scheme and host. The tests pass literal input and share no state, so they need no
 * window and can run in any order.
 */
#include "macshell/script_bridge.h"

#include <gtest/gtest.h>

namespace macshell {
namespace {

using Kind = ScriptMessageAction::Kind;

TEST(ScriptBridge, ReadsReadyAndSetFullscreenMessages) {
  const struct {
    const char* body;
    Kind kind;
    // Compared in every row, so an action of another kind has to leave it false, as {"fullscreen":
    // true} without a type does. The value follows JavaScript truthiness: 1 and "true" give true,
    // null and a missing field give false.
    bool full_screen;
  } cases[] = {
      {R"({"type": "ready"})", Kind::kShowWindow, false},
      {R"({"type": "ready", "extra": [1, 2]})", Kind::kShowWindow, false},
      {R"({"type": "set-fullscreen", "fullscreen": true})",
       Kind::kSetFullScreen, true},
      {R"({"type": "set-fullscreen", "fullscreen": false})",
       Kind::kSetFullScreen, false},
      {R"({"type": "set-fullscreen"})", Kind::kSetFullScreen, false},
      {R"({"type": "set-fullscreen", "fullscreen": 1})", Kind::kSetFullScreen,
       true},
      {R"({"type": "set-fullscreen", "fullscreen": "true"})",
       Kind::kSetFullScreen, true},
      {R"({"type": "set-fullscreen", "fullscreen": null})",
       Kind::kSetFullScreen, false},
      // Anything else asks for nothing.
      {R"({"type": "wrapper-init"})", Kind::kNothing, false},
      {R"({"type": "Ready"})", Kind::kNothing, false},
      {R"({"type": 1})", Kind::kNothing, false},
      {R"({"fullscreen": true})", Kind::kNothing, false},
      {R"(["ready"])", Kind::kNothing, false},
      {R"("ready")", Kind::kNothing, false},
      {"ready", Kind::kNothing, false},
      {"{\"type\": \"ready\"", Kind::kNothing, false},
      {"", Kind::kNothing, false},
  };
  for (const auto& c : cases) {
    ScriptMessageAction action = ReadScriptMessage(c.body);
    EXPECT_EQ(action.kind, c.kind) << c.body;
    EXPECT_EQ(action.full_screen, c.full_screen) << c.body;
  }
}

TEST(ScriptBridge, FullScreenTogglesOnlyWhenTheStateDiffers) {
  ScriptMessageAction enter =
      ReadScriptMessage(R"({"type": "set-fullscreen", "fullscreen": true})");
  ScriptMessageAction leave =
      ReadScriptMessage(R"({"type": "set-fullscreen", "fullscreen": false})");
  ScriptMessageAction ready = ReadScriptMessage(R"({"type": "ready"})");
  EXPECT_TRUE(NeedsFullScreenToggle(enter, false));
  EXPECT_FALSE(NeedsFullScreenToggle(enter, true));
  EXPECT_TRUE(NeedsFullScreenToggle(leave, true));
  EXPECT_FALSE(NeedsFullScreenToggle(leave, false));
  // A ready action carries full_screen false, so comparing states alone would ask for a toggle
  // here. The kind has to be checked too.
  EXPECT_FALSE(NeedsFullScreenToggle(ready, true));
  EXPECT_FALSE(NeedsFullScreenToggle(ready, false));
}

TEST(ScriptBridge, PageMessageScriptCallsTheHandlerIfDefined) {
  EXPECT_EQ(PageMessageScript(kEnteredFullScreenMessage),
            "if (window.N6WrapperOnMessage) { "
            "window.N6WrapperOnMessage('entered-fullscreen'); }");
  EXPECT_EQ(PageMessageScript(kExitedFullScreenMessage),
            "if (window.N6WrapperOnMessage) { "
            "window.N6WrapperOnMessage('exited-fullscreen'); }");
  EXPECT_STREQ(kScriptMessageHandlerName, "N6Wrapper");
}

TEST(ScriptBridge, PageMessageTextIsEscapedForAStringLiteral) {
  const struct {
    const char* text;
    // The text as it must stand between single quotes. U+2028 and U+2029 are escaped because
    // JavaScript can treat them as line ends, while other UTF-8 passes unchanged.
    const char* literal;
  } cases[] = {
      {"it's", R"(it\'s)"},
      {R"(a\b)", R"(a\\b)"},
      {R"(say "hi")", R"(say \"hi\")"},
      {"two\nlines\r", R"(two\nlines\r)"},
      {"tab\tbell\x07", R"(tab\tbell\x07)"},
      {"\xE2\x80\xA8|\xE2\x80\xA9", R"(\u2028|\u2029)"},
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},
      {"'); alert(1); ('", R"(\'); alert(1); (\')"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PageMessageScript(c.text),
              std::string("if (window.N6WrapperOnMessage) { "
                          "window.N6WrapperOnMessage('") +
                  c.literal + "'); }")
        << c.text;
  }
}

TEST(ScriptBridge, OnlyAppPagesMayMessageTheHost) {
  EXPECT_TRUE(IsAppOrigin("app", "app.localhost"));
  // Scheme and host must both match: this pair fails on the scheme, ("app", "example.com") on the
  // host.
  EXPECT_FALSE(IsAppOrigin("https", "app.localhost"));
  EXPECT_FALSE(IsAppOrigin("https", "example.com"));
  EXPECT_FALSE(IsAppOrigin("app", "example.com"));
  EXPECT_FALSE(IsAppOrigin("", ""));
}

}  // namespace
}  // namespace macshell
