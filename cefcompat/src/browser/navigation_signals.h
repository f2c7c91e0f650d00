// A browser's navigation and load signals: OnBeforeBrowse for main-frame
// navigations and redirects, the load events, load errors of the main frame
// and of iframes, and the end of the web process. UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_NAVIGATION_SIGNALS_H_
#define CEFCOMPAT_SRC_BROWSER_NAVIGATION_SIGNALS_H_

namespace cefcompat {

class BrowserImpl;

// Connects the handlers to |browser|'s web view, with |browser| as data.
void ConnectNavigationSignals(BrowserImpl* browser);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_NAVIGATION_SIGNALS_H_
