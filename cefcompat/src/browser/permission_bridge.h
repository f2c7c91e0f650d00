// WebKit permission requests answered through CefPermissionHandler.
#ifndef CEFCOMPAT_SRC_BROWSER_PERMISSION_BRIDGE_H_
#define CEFCOMPAT_SRC_BROWSER_PERMISSION_BRIDGE_H_

#include <webkit2/webkit2.h>

namespace cefcompat {

class BrowserImpl;

// Returns TRUE: every request gets an answer (denied when unhandled).
gboolean HandlePermissionRequest(BrowserImpl* browser,
                                 WebKitPermissionRequest* request);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_PERMISSION_BRIDGE_H_
