// Watches that a browser's web process keeps answering, in place of
// Chromium's hang monitor. Every few seconds the page's web process is sent
// a message that its main thread answers at once (no script runs, and no
// script value is made here); an answer that has not come after
// kUnresponsiveSeconds makes the client's request handler hear
// OnRenderProcessUnresponsive, with a callback that waits once more or ends
// the process (OnRenderProcessTerminated follows, as for a crash); an answer
// after that, OnRenderProcessResponsive. Not while the page shows a script
// dialog (it waits for the player then) or while a client of the debugging
// port is connected (it may have stopped the page at a breakpoint), as
// Chromium ignores a page with DevTools attached. UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_HANG_MONITOR_H_
#define CEFCOMPAT_SRC_BROWSER_HANG_MONITOR_H_

#include <functional>
#include <memory>

#include <webkit2/webkit2.h>

#include "include/cef_browser.h"

namespace cefcompat {

// CEF's figure: a render process that has not answered for this long is
// unresponsive.
constexpr int kUnresponsiveSeconds = 15;

class HangMonitor {
 public:
  // Watches |view| until this is destroyed. The browser that shows it, and
  // owns the monitor, lends two operations (the monitor does not depend on
  // the browser class, which depends on it): |open_browser| gives the
  // browser while it is open, else null; |end_as_hung| ends its web process
  // as hung.
  HangMonitor(WebKitWebView* view,
              std::function<CefRefPtr<CefBrowser>()> open_browser,
              std::function<void()> end_as_hung);
  ~HangMonitor();
  HangMonitor(const HangMonitor&) = delete;
  HangMonitor& operator=(const HangMonitor&) = delete;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_HANG_MONITOR_H_
