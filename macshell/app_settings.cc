/*
 * Turns the bytes of package.json into settings or a failure code, and derives the alert texts,
 * start URL and window titles from them. ReadAppSettings parses the whole text once and then picks
 * out each field by itself, so a missing or mistyped field falls back alone and does not fail the
 * read. Nothing here reads files or shows windows, and no state is kept between calls.
 */
#include "macshell/app_settings.h"

#include <nlohmann/json.hpp>

#include "macshell/app_url.h"
#include "macshell/foundation_values.h"

namespace macshell {

namespace {

// Converts nothing: the number 5 gives nullopt, while "" is a present, empty text.
std::optional<std::string> GetText(const nlohmann::json& object,
                                   const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) {
    return std::nullopt;
  }
  return it->get<std::string>();
}

int32_t GetInt(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? 0 : JsonIntValue(*it);
}

void ReadWindow(const nlohmann::json& window, AppSettings& settings) {
  settings.window_title = GetText(window, "title");
  settings.window_width = GetInt(window, "width");
  settings.window_height = GetInt(window, "height");
  auto color = window.find("theme-color");
  // Only the element count is checked here. Further elements are ignored, so [0.1, 0.2, 0.3, 0.5]
  // still gets alpha 1, and a null element reads as 0.
  if (color == window.end() || !color->is_array() || color->size() < 3) {
    return;
  }
  settings.use_theme_color = true;
  settings.theme_color.red = JsonFloatValue((*color)[0]);
  settings.theme_color.green = JsonFloatValue((*color)[1]);
  settings.theme_color.blue = JsonFloatValue((*color)[2]);
  settings.theme_color.alpha = 1.0f;
}

bool MustEscapeInUrl(unsigned char c) {
  if (c <= 0x20 || c >= 0x7f) {
    return true;
  }
  switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}':
      return true;
    default:
      return false;
  }
}

}  // namespace

SettingsOutcome ReadAppSettings(std::optional<std::string_view> file_bytes) {
  SettingsOutcome outcome;
  if (!file_bytes) {
    outcome.failure = SettingsFailure::kUnreadable;
    return outcome;
  }
  // With exceptions turned off, a syntax error yields a discarded value. That is not an object
  // either, so the next test catches both broken JSON and a top level such as [1, 2].
  nlohmann::json root = nlohmann::json::parse(*file_bytes, nullptr, false);
  if (!root.is_object()) {
    outcome.failure = SettingsFailure::kNotJson;
    return outcome;
  }
  AppSettings& settings = outcome.settings;
  settings.app_name = GetText(root, "name");
  settings.main_url = GetText(root, "main");
  // The type test must come before get<bool>(), which throws on any other kind of value.
  auto isolated = root.find("cross-origin-isolated");
  settings.cross_origin_isolated =
      isolated != root.end() && isolated->is_boolean() && isolated->get<bool>();
  auto window = root.find("window");
  if (window != root.end() && window->is_object()) {
    ReadWindow(*window, settings);
  }
  return outcome;
}

AlertText AlertForFailure(SettingsFailure failure) {
  switch (failure) {
    case SettingsFailure::kUnreadable:
      return {"Failed to load package.json", "The file could not be found."};
    case SettingsFailure::kNotJson:
      return {"Failed to load package.json",
              "The file could not be parsed. Check it is valid JSON."};
    case SettingsFailure::kNone:
      break;
  }
  return {};
}

std::string StartUrl(const AppSettings& settings) {
  std::string url = AppBaseUrl();
  if (!settings.main_url) {
    return url;
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : *settings.main_url) {
    // Where char is signed, a byte above 0x7f would be negative and so would the kHex index. As
    // unsigned, the UTF-8 bytes C3 A9 become "%C3%A9". A "%" is copied unchanged, so "%20" does
    // not turn into "%2520".
    const unsigned char byte = static_cast<unsigned char>(c);
    if (MustEscapeInUrl(byte)) {
      url.push_back('%');
      url.push_back(kHex[byte >> 4]);
      url.push_back(kHex[byte & 0x0f]);
    } else {
      url.push_back(c);
    }
  }
  return url;
}

std::string InitialWindowTitle(const AppSettings& settings) {
  // Presence decides, not content: a title of "" wins over the name.
  if (settings.window_title) {
    return *settings.window_title;
  }
  return settings.app_name.value_or(std::string());
}

std::string WindowTitleAfterNavigation(std::string_view page_title,
                                       std::string_view current_title) {
  return std::string(page_title.empty() ? current_title : page_title);
}

}  // namespace macshell
