// Messages from a browser's web process: CefProcessMessages of the page
// bridge go to the client's OnProcessMessageReceived, and screen wake locks
// taken or released by the page go to the browser's count. UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_PAGE_MESSAGES_H_
#define CEFCOMPAT_SRC_BROWSER_PAGE_MESSAGES_H_

namespace cefcompat {

class BrowserImpl;

// Connects the handler to |browser|'s web view, with |browser| as data.
void ConnectPageMessages(BrowserImpl* browser);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_PAGE_MESSAGES_H_
