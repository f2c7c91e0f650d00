// Where every browser is made: the program's own through
// CefBrowserView::CreateBrowserView and the page's popups alike. A browser
// is made with the handlers of each role on its web view and with its
// browser view, then the client hears OnAfterCreated. UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_BROWSER_CREATION_H_
#define CEFCOMPAT_SRC_BROWSER_BROWSER_CREATION_H_

#include <webkit2/webkit2.h>

#include "src/browser/browser_impl.h"

namespace cefcompat {

// Makes an approved popup of |opener| with the client OnBeforePopup chose
// and the browser view the opener's delegate gives; it shows through that
// delegate or in a window of its own. With |related| (the web view WebKit
// asked for) it shows once WebKit is ready to show it; otherwise at once,
// loading |url|.
CefRefPtr<BrowserImpl> CreatePopupBrowser(BrowserImpl* opener,
                                          WebKitWebView* related,
                                          const char* url);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BROWSER_CREATION_H_
