#ifndef MACSHELL_NAVIGATION_POLICY_H_
#define MACSHELL_NAVIGATION_POLICY_H_

#include <string_view>

namespace macshell {

// The frame a navigation would load into.
enum class TargetFrame {
  kNone,        // A new window (a link with a target, window.open).
  kMainFrame,   // The app's page itself.
  kOtherFrame,  // An iframe.
};

enum class NavigationDecision {
  kAllow,
  kCancel,
  // Hand the URL to the system's default handler, then cancel.
  kOpenOutsideAndCancel,
};

// New windows are never opened inside the app: a web or mail address goes to
// the system's default handler instead, anything else (local files,
// applications, custom schemes) is dropped, because the request may come from
// an outside page in an iframe. The main frame stays on app URLs; iframes may
// load anything.
NavigationDecision DecideNavigation(TargetFrame target, std::string_view url);

// True for the schemes that may be handed to the system: http, https and
// mailto, in any letter case.
bool CanOpenOutside(std::string_view url);

}  // namespace macshell

#endif  // MACSHELL_NAVIGATION_POLICY_H_
