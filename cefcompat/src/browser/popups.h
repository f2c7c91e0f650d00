// Popup policy of a browser: which of the page's new windows and modified
// link clicks become popups, as OnBeforePopup decides, and with which
// client. The popup browsers themselves are made by browser_creation.cc.
// UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_POPUPS_H_
#define CEFCOMPAT_SRC_BROWSER_POPUPS_H_

#include <webkit2/webkit2.h>

#include "include/internal/cef_ptr.h"

namespace cefcompat {

class BrowserImpl;

// Makes the popup browser of |opener| with its view. With |related| (the
// web view WebKit asks for) the popup shows once WebKit is ready to show
// it; without, it shows at once and loads |url|.
using PopupFactory = CefRefPtr<BrowserImpl> (*)(BrowserImpl* opener,
                                                WebKitWebView* related,
                                                const char* url);

// Connects the handlers to |browser|'s web view, with |browser| as data.
// |make_popup| is how approved popups are made; it is handed in so that
// this file and the one that makes browsers need not know each other.
void ConnectPopupSignals(BrowserImpl* browser, PopupFactory make_popup);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_POPUPS_H_
