#ifndef MACSHELL_SCRIPT_BRIDGE_H_
#define MACSHELL_SCRIPT_BRIDGE_H_

#include <string>
#include <string_view>

// Messages between the page and the host. The page posts JSON texts to the
// script message handler kScriptMessageHandlerName; the host calls the page's
// global function N6WrapperOnMessage with a plain text.
namespace macshell {

inline constexpr char kScriptMessageHandlerName[] = "N6Wrapper";
inline constexpr char kEnteredFullScreenMessage[] = "entered-fullscreen";
inline constexpr char kExitedFullScreenMessage[] = "exited-fullscreen";

// What a page message asks of the window.
struct ScriptMessageAction {
  enum class Kind {
    kNothing,
    kShowWindow,     // "ready": make the window fully opaque.
    kSetFullScreen,  // "set-fullscreen": match |full_screen|.
  };
  Kind kind = Kind::kNothing;
  bool full_screen = false;
};

// Reads one message text from the page. Texts that are not a JSON object, lack
// a text "type" or name another type ask for nothing.
ScriptMessageAction ReadScriptMessage(std::string_view body);

// Whether a message comes from the app's own content: a frame whose origin is
// an app URL (app://app.localhost). Pages from outside, which the app may show
// in iframes, cannot reach the host.
bool IsAppOrigin(std::string_view scheme, std::string_view host);

// Whether the window must toggle full screen to satisfy |action|, given its
// current state. Only a kSetFullScreen action that differs from it does.
bool NeedsFullScreenToggle(const ScriptMessageAction& action,
                           bool is_full_screen);

// The script that hands |text| to the page's N6WrapperOnMessage, if the page
// defined one. |text| is escaped for a single-quoted script string, so no
// text can end the literal early or break the script.
std::string PageMessageScript(std::string_view text);

}  // namespace macshell

#endif  // MACSHELL_SCRIPT_BRIDGE_H_
