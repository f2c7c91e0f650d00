// WebKit permission requests answered through CefPermissionHandler. UI
// thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_PERMISSION_BRIDGE_H_
#define CEFCOMPAT_SRC_BROWSER_PERMISSION_BRIDGE_H_

namespace cefcompat {

class BrowserImpl;

// Connects the permission signals of |browser|'s web view, with |browser|
// as data: every request gets an answer (denied when unhandled).
void ConnectPermissionSignals(BrowserImpl* browser);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_PERMISSION_BRIDGE_H_
