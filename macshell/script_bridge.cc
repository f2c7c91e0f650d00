/*
 * Translates both directions of the page and host conversation: JSON text into an action for the
 * window, and plain text into a script to run. The functions keep no state. Reading a message does
 * not look at its sender, so the origin check is a separate step for the caller, as is comparing
 * the action with the window's present state.
 */
#include "macshell/script_bridge.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "macshell/app_url.h"
#include "macshell/foundation_values.h"

namespace macshell {

namespace {

// Escapes |text| for the inside of a single-quoted script string: quotes,
// backslashes, every control character and the two Unicode line terminators
// (U+2028, U+2029), which would otherwise end or break the literal.
std::string EscapeForScriptString(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '\'':
        escaped += "\\'";
        // The continue belongs to the for loop, so an escaped character never reaches the
        // push_back at the end.
        continue;
      case '"':
        escaped += "\\\"";
        continue;
      case '\\':
        escaped += "\\\\";
        continue;
      case '\n':
        escaped += "\\n";
        continue;
      case '\r':
        escaped += "\\r";
        continue;
      case '\t':
        escaped += "\\t";
        continue;
      default:
        break;
    }
    // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass the test below
    // 0x20 as control characters.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char code[8];
      std::snprintf(code, sizeof(code), "\\x%02x", byte);
      escaped += code;
      continue;
    }
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
    if (byte == 0xe2 && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xa8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xa9)) {
      escaped += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028"
                                                                 : "\\u2029";
      // Skips the two continuation bytes; the loop's own increment passes the lead byte.
      i += 2;
      continue;
    }
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

ScriptMessageAction ReadScriptMessage(std::string_view body) {
  ScriptMessageAction action;
  // The false argument turns exceptions off: malformed text gives a discarded value, which is not
  // an object and so asks for nothing.
  nlohmann::json message = nlohmann::json::parse(body, nullptr, false);
  if (!message.is_object()) {
    return action;
  }
  auto type = message.find("type");
  if (type == message.end() || !type->is_string()) {
    return action;
  }
  const std::string& name = type->get_ref<const std::string&>();
  if (name == "ready") {
    action.kind = ScriptMessageAction::Kind::kShowWindow;
  } else if (name == "set-fullscreen") {
    action.kind = ScriptMessageAction::Kind::kSetFullScreen;
    // A missing "fullscreen" counts as false, a request to leave full screen.
    auto full_screen = message.find("fullscreen");
    action.full_screen =
        full_screen != message.end() && JsonBoolValue(*full_screen);
  }
  return action;
}

bool IsAppOrigin(std::string_view scheme, std::string_view host) {
  return scheme == kAppScheme && host == kAppHost;
}

bool NeedsFullScreenToggle(const ScriptMessageAction& action,
                           bool is_full_screen) {
  return action.kind == ScriptMessageAction::Kind::kSetFullScreen &&
         action.full_screen != is_full_screen;
}

std::string PageMessageScript(std::string_view text) {
  return "if (window.N6WrapperOnMessage) { window.N6WrapperOnMessage('" +
         EscapeForScriptString(text) + "'); }";
}

}  // namespace macshell
