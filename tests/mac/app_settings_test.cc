/*
 * Feeds package.json texts to ReadAppSettings and checks either the settings that come out or the
 * failure, which AlertForFailure turns into the words of an alert. A bad value inside a valid JSON
 * object is not a failure: it falls back to zero, false or an empty optional, so the tests assert
 * SettingsFailure::kNone before they look at the settings. StartUrl and InitialWindowTitle then
 * derive the first page and the first title from those settings. The tests read no file: contents
 * are string literals, and std::nullopt stands for a file that could not be read.
 */
#include "macshell/app_settings.h"

#include <string>

#include <gtest/gtest.h>

namespace macshell {
namespace {

// The view points into |json|, for most callers a temporary that is gone after the calling
// statement. The tests look at the outcome later, so they hold only if the outcome owns its texts.
SettingsOutcome Read(const std::string& json) {
  return ReadAppSettings(std::string_view(json));
}

TEST(AppSettings, ReadsTheSettingsOfACompletePackage) {
  SettingsOutcome outcome = Read(R"({
    "name": "demo-app", "main": "index.html", "id": "ignored",
    "window": {"title": "Demo", "width": 854, "height": 480,
               "theme-color": [0.1, 0.2, 0.3], "fullscreen": true}
  })");
  ASSERT_EQ(outcome.failure, SettingsFailure::kNone);
  const AppSettings& s = outcome.settings;
  EXPECT_EQ(s.app_name, "demo-app");
  EXPECT_EQ(s.main_url, "index.html");
  EXPECT_EQ(s.window_title, "Demo");
  EXPECT_EQ(s.window_width, 854);
  EXPECT_EQ(s.window_height, 480);
  ASSERT_TRUE(s.use_theme_color);
  // Single precision, unchanged: no scaling to 0-255, opaque.
  EXPECT_EQ(s.theme_color.red, 0.1f);
  EXPECT_EQ(s.theme_color.green, 0.2f);
  EXPECT_EQ(s.theme_color.blue, 0.3f);
  // The array has no fourth number, so this alpha is the default and not something read.
  EXPECT_EQ(s.theme_color.alpha, 1.0f);
  EXPECT_EQ(StartUrl(s), "app://app.localhost/index.html");
  EXPECT_EQ(InitialWindowTitle(s), "Demo");
}

// Fractions are cut toward zero, so -3.7 gives -3 and not -4, and 1e12 is held at the int32
// maximum. In a text, leading blanks are skipped and reading stops at the first character that
// does not fit, so " 854px" gives 854 and "wide" gives 0.
TEST(AppSettings, SizesTakeTheIntegerPartOfNumbersAndNumericTexts) {
  const struct {
    const char* width;
    int32_t expected;
  } cases[] = {
      {"854", 854},       {"854.9", 854},      {"\"854\"", 854},
      {"\"854.9\"", 854}, {"\" 854px\"", 854}, {"\"wide\"", 0},
      {"-3.7", -3},       {"null", 0},         {"1e12", 2147483647},
  };
  for (const auto& c : cases) {
    // The table text goes in raw, so its own quotes decide whether the value is a JSON number or a
    // string. Both keys get the same value, which shows that width and height follow one rule.
    SettingsOutcome outcome =
        Read(std::string(R"({"window": {"width": )") + c.width +
             R"(, "height": )" + c.width + "}}");
    ASSERT_EQ(outcome.failure, SettingsFailure::kNone) << c.width;
    EXPECT_EQ(outcome.settings.window_width, c.expected) << c.width;
    EXPECT_EQ(outcome.settings.window_height, c.expected) << c.width;
  }
}

// Values outside 0 to 1 are not clamped, and a numeric text counts as a component. A fourth
// component is accepted but ignored: 0.9 is given and alpha stays 1.
TEST(AppSettings, ThemeColorComponentsAreKeptUnscaled) {
  SettingsOutcome outcome =
      Read(R"({"window": {"theme-color": [255, "0.5", -1, 0.9]}})");
  ASSERT_EQ(outcome.failure, SettingsFailure::kNone);
  ASSERT_TRUE(outcome.settings.use_theme_color);
  EXPECT_EQ(outcome.settings.theme_color.red, 255.0f);
  EXPECT_EQ(outcome.settings.theme_color.green, 0.5f);
  EXPECT_EQ(outcome.settings.theme_color.blue, -1.0f);
  EXPECT_EQ(outcome.settings.theme_color.alpha, 1.0f);
}

// A colour of the wrong shape is dropped as a whole and the package still loads. Together with the
// four-component array above, this makes three the least number of components, not the exact one.
TEST(AppSettings, ThemeColorIsUsedOnlyForAnArrayOfThreeComponents) {
  const char* colors[] = {R"("#ff0000")", "[0.1, 0.2]", "[]", "null",
                          R"({"r": 1})"};
  for (const char* color : colors) {
    SettingsOutcome outcome =
        Read(std::string(R"({"window": {"theme-color": )") + color + "}}");
    ASSERT_EQ(outcome.failure, SettingsFailure::kNone) << color;
    EXPECT_FALSE(outcome.settings.use_theme_color) << color;
  }
  EXPECT_FALSE(Read(R"({"window": {"title": "x"}})").settings.use_theme_color);
}

// A "window" that is a number or an array acts like an empty one. In particular [854, 480] is not
// taken as a width and a height.
TEST(AppSettings, MissingKeysStayMissingWithoutDefaults) {
  const char* packages[] = {"{}", R"({"window": {}})", R"({"window": 5})",
                            R"({"window": [854, 480]})"};
  for (const char* package : packages) {
    SettingsOutcome outcome = Read(package);
    ASSERT_EQ(outcome.failure, SettingsFailure::kNone) << package;
    const AppSettings& s = outcome.settings;
    EXPECT_FALSE(s.app_name) << package;
    EXPECT_FALSE(s.main_url) << package;
    EXPECT_FALSE(s.window_title) << package;
    EXPECT_EQ(s.window_width, 0) << package;
    EXPECT_EQ(s.window_height, 0) << package;
    EXPECT_FALSE(s.use_theme_color) << package;
    EXPECT_EQ(StartUrl(s), "app://app.localhost/") << package;
    EXPECT_EQ(InitialWindowTitle(s), "") << package;
  }
}

// Stricter than JsonBoolValue, which takes the number 1 as true. The key counts only at the top
// level, so the same key inside "window" changes nothing.
TEST(AppSettings, OnlyTrueTurnsCrossOriginIsolationOn) {
  const struct {
    const char* package;
    bool expected;
  } cases[] = {
      {R"({"cross-origin-isolated": true})", true},
      {R"({"cross-origin-isolated": false})", false},
      {R"({"cross-origin-isolated": 1})", false},
      {R"({"cross-origin-isolated": "yes"})", false},
      {R"({"cross-origin-isolated": null})", false},
      {R"({"window": {"cross-origin-isolated": true}})", false},
      {"{}", false},
  };
  for (const auto& c : cases) {
    SettingsOutcome outcome = Read(c.package);
    ASSERT_EQ(outcome.failure, SettingsFailure::kNone) << c.package;
    EXPECT_EQ(outcome.settings.cross_origin_isolated, c.expected) << c.package;
  }
}

// Numbers are not turned into texts here, although sizes do accept numeric texts: a "name" of 5 is
// absent, not "5".
TEST(AppSettings, TextSettingsOfAnotherKindCountAsAbsent) {
  SettingsOutcome outcome =
      Read(R"({"name": 5, "main": ["a.html"], "window": {"title": null}})");
  ASSERT_EQ(outcome.failure, SettingsFailure::kNone);
  EXPECT_FALSE(outcome.settings.app_name);
  EXPECT_FALSE(outcome.settings.main_url);
  EXPECT_FALSE(outcome.settings.window_title);
}

TEST(AppSettings, AnUnreadableFileGivesTheNotFoundAlert) {
  SettingsOutcome outcome = ReadAppSettings(std::nullopt);
  ASSERT_EQ(outcome.failure, SettingsFailure::kUnreadable);
  AlertText alert = AlertForFailure(outcome.failure);
  EXPECT_EQ(alert.message, "Failed to load package.json");
  EXPECT_EQ(alert.informative_text, "The file could not be found.");
}

// Three kinds of input share one failure: broken syntax (a trailing comma, two objects in a row,
// no text at all), valid JSON whose top level is not an object, and a byte that is not valid
// UTF-8. Empty contents belong here and not under kUnreadable, because the file was read.
TEST(AppSettings, BytesThatAreNotAJsonObjectGiveTheParseAlert) {
  const char* texts[] = {
      "{broken", "",      "[1, 2]",      "\"text\"",
      "42",      "{} {}", "{\"a\": 1,}", "{\"name\": \"\xff\"}"};
  for (const char* text : texts) {
    SettingsOutcome outcome = Read(text);
    ASSERT_EQ(outcome.failure, SettingsFailure::kNotJson) << text;
    AlertText alert = AlertForFailure(outcome.failure);
    EXPECT_EQ(alert.message, "Failed to load package.json");
    EXPECT_EQ(alert.informative_text,
              "The file could not be parsed. Check it is valid JSON.");
  }
}

// The three leading bytes are the UTF-8 byte order mark, which some editors write. It has to be
// passed over before the opening brace.
TEST(AppSettings, AByteOrderMarkIsAccepted) {
  SettingsOutcome outcome = Read("\xEF\xBB\xBF{\"main\": \"a.html\"}");
  ASSERT_EQ(outcome.failure, SettingsFailure::kNone);
  EXPECT_EQ(outcome.settings.main_url, "a.html");
}

// The base URL already ends in a slash, so a "main" that starts with one gives two. Existing
// escapes stay as they are (%20 does not become %2520), and "?" and "#" keep their meaning. Only
// the space and the non-ASCII bytes are escaped, the latter byte by byte: C3 A9 becomes %C3%A9.
TEST(AppSettings, StartUrlAppendsMainAndEncodesOnlyWhatNoUrlMayHold) {
  const struct {
    const char* main;
    const char* expected;
  } cases[] = {
      {"index.html", "app://app.localhost/index.html"},
      {"game/start.html?level=2#top",
       "app://app.localhost/game/start.html?level=2#top"},
      {"/index.html", "app://app.localhost//index.html"},
      {"my game.html", "app://app.localhost/my%20game.html"},
      {"a%20b.html", "app://app.localhost/a%20b.html"},
      {"caf\xC3\xA9.html", "app://app.localhost/caf%C3%A9.html"},
      {"", "app://app.localhost/"},
  };
  for (const auto& c : cases) {
    AppSettings settings;
    settings.main_url = c.main;
    EXPECT_EQ(StartUrl(settings), c.expected) << c.main;
  }
}

TEST(AppSettings, InitialTitleFallsBackToTheName) {
  AppSettings settings;
  settings.app_name = "demo-app";
  EXPECT_EQ(InitialWindowTitle(settings), "demo-app");
  // An empty title is still a title: only an absent one falls back to the name.
  settings.window_title = "";
  EXPECT_EQ(InitialWindowTitle(settings), "");
}

// Here an empty text does count as nothing, unlike in InitialWindowTitle, so a page without a
// title leaves the window's title in place.
TEST(AppSettings, ThePageTitleReplacesTheWindowTitleUnlessEmpty) {
  EXPECT_EQ(WindowTitleAfterNavigation("Level 1", "Demo"), "Level 1");
  EXPECT_EQ(WindowTitleAfterNavigation("", "Demo"), "Demo");
}

}  // namespace
}  // namespace macshell
