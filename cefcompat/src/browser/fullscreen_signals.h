// Element fullscreen (a page's requestFullscreen). As with CEF's views, the
// page's request makes the window that shows the browser fullscreen, also on
// an X server without a window manager, and the client hears of it through
// CefDisplayHandler::OnFullscreenModeChange; when the page leaves it
// (exitFullscreen, Escape) the window goes back to what it was. UI thread.
#ifndef CEFCOMPAT_SRC_BROWSER_FULLSCREEN_SIGNALS_H_
#define CEFCOMPAT_SRC_BROWSER_FULLSCREEN_SIGNALS_H_

namespace cefcompat {

class BrowserImpl;

// Connects the handlers to |browser|'s web view, with |browser| as data.
void ConnectFullscreenSignals(BrowserImpl* browser);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_FULLSCREEN_SIGNALS_H_
