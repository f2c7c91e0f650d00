// See fullscreen_signals.h.

#include "src/browser/fullscreen_signals.h"

#include <webkit2/webkit2.h>

#include "include/cef_display_handler.h"
#include "include/views/cef_window.h"
#include "src/browser/browser_impl.h"

namespace cefcompat {

namespace {

// Keeps the window and the client in step with a page element entering or leaving fullscreen. The
// enter handler stores in the browser whether the window was already fullscreen, and the leave
// handler reads that back to decide whether the window has to be restored. In both, the client
// hears of the change last.
CefRefPtr<CefWindow> WindowOf(BrowserImpl* browser) {
  CefRefPtr<CefBrowserView> view = browser->browser_view();
  return view ? view->GetWindow() : nullptr;
}

void TellClient(BrowserImpl* browser, bool fullscreen) {
  CefRefPtr<CefDisplayHandler> handler =
      browser->client() ? browser->client()->GetDisplayHandler() : nullptr;
  if (handler) {
    handler->OnFullscreenModeChange(browser, fullscreen);
  }
}

gboolean OnEnterFullscreen(WebKitWebView*, BrowserImpl* browser) {
  // Holds a reference until the handler returns, since the client's callback may drop others.
  CefRefPtr<BrowserImpl> keep(browser);
  if (browser->closed()) {
    return TRUE;  // refused
  }
  CefRefPtr<CefWindow> window = WindowOf(browser);
  // Has to be read before SetFullscreen(true) below, or the window's earlier state would be lost.
  const bool window_was_fullscreen = window && window->IsFullscreen();
  browser->SetElementFullscreen(true, window_was_fullscreen);
  if (window && !window_was_fullscreen) {
    window->SetFullscreen(true);
  }
  TellClient(browser, true);
  // WebKit goes on: the element becomes fullscreen inside the view.
  return FALSE;
}

gboolean OnLeaveFullscreen(WebKitWebView*, BrowserImpl* browser) {
  CefRefPtr<BrowserImpl> keep(browser);
  if (!browser->IsFullscreen()) {
    return FALSE;
  }
  // Taken before the next call, which passes false in its place.
  const bool window_was_fullscreen = browser->window_fullscreen_before();
  browser->SetElementFullscreen(false, false);
  CefRefPtr<CefWindow> window = WindowOf(browser);
  if (window && !window_was_fullscreen) {
    window->SetFullscreen(false);
  }
  TellClient(browser, false);
  // A window that was fullscreen before the element stays so: WebKit's own
  // handler would take the window out of fullscreen.
  return window_was_fullscreen ? TRUE : FALSE;
}

}  // namespace

// Connecting takes no reference: the browser must stay alive while these signals can fire.
void ConnectFullscreenSignals(BrowserImpl* browser) {
  g_signal_connect(browser->web_view(), "enter-fullscreen",
                   G_CALLBACK(OnEnterFullscreen), browser);
  g_signal_connect(browser->web_view(), "leave-fullscreen",
                   G_CALLBACK(OnLeaveFullscreen), browser);
}

}  // namespace cefcompat
