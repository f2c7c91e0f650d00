#ifndef MACSHELL_APP_SETTINGS_H_
#define MACSHELL_APP_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The macOS program's settings from package.json. It reads only "name",
// "main", "cross-origin-isolated" and the "window" object's "title",
// "width", "height" and "theme-color", and applies no defaults: what is
// missing stays missing.
namespace macshell {

// An opaque device-RGB colour; the components are kept as given, unscaled
// and unclamped.
struct ThemeColor {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 1.0f;
};

struct AppSettings {
  std::optional<std::string> app_name;      // "name"
  std::optional<std::string> main_url;      // "main", relative to www/
  std::optional<std::string> window_title;  // "window" / "title"
  int32_t window_width = 0;                 // "window" / "width", points
  int32_t window_height = 0;                // "window" / "height", points
  bool use_theme_color = false;             // "window" / "theme-color"
  ThemeColor theme_color;                   // Set when use_theme_color.
  bool cross_origin_isolated = false;       // "cross-origin-isolated"
};

enum class SettingsFailure {
  kNone,
  kUnreadable,  // The file could not be read (missing or otherwise).
  kNotJson,     // Not JSON, or JSON whose top level is not an object.
};

struct SettingsOutcome {
  SettingsFailure failure = SettingsFailure::kNone;
  AppSettings settings;  // Meaningful only when failure is kNone.
};

// Reads the settings from the bytes of package.json, or from a failed read
// when |file_bytes| is empty.
// - "name", "main", "title": texts; any other kind of value counts as absent.
// - "width", "height": the integer part of a number, or of a numeric text
//   ("854" reads as 854, 854.9 as 854); absent gives 0.
// - "theme-color": an array whose elements 0, 1 and 2 are red, green and
//   blue (numbers or numeric texts, single precision); anything that is not
//   an array of at least three elements gives no theme colour.
// - "cross-origin-isolated": only the JSON value true turns it on, as in
//   linux-shell, so that one package.json means the same in both programs.
// - A "window" that is not an object counts as absent.
SettingsOutcome ReadAppSettings(std::optional<std::string_view> file_bytes);

// The texts of the alert that reports a failure.
struct AlertText {
  std::string message;
  std::string informative_text;
};
AlertText AlertForFailure(SettingsFailure failure);

// The start page: the app base URL followed directly by "main" (an absent
// "main" leaves the base URL alone). Characters that can never stand in a
// URL (spaces, controls, non-ASCII) are percent-encoded so that a file name
// such as "my game.html" still makes a valid URL; "/", "?", "#" and existing
// escapes are kept.
std::string StartUrl(const AppSettings& settings);

// The window's title until the page supplies its own: "title", else "name",
// else empty.
std::string InitialWindowTitle(const AppSettings& settings);

// The window's title once a page has loaded: the page's own title, or the
// current one when the page has none.
std::string WindowTitleAfterNavigation(std::string_view page_title,
                                       std::string_view current_title);

}  // namespace macshell

#endif  // MACSHELL_APP_SETTINGS_H_
