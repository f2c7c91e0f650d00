// Tells a browser's web process whether the browser can go back and
// forward, each time its session history changes. UI thread.
#ifndef CEFCOMPAT_SRC_BROWSER_HISTORY_SIGNALS_H_
#define CEFCOMPAT_SRC_BROWSER_HISTORY_SIGNALS_H_

#include <webkit2/webkit2.h>

namespace cefcompat {

void ConnectHistorySignals(WebKitWebView* view);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_HISTORY_SIGNALS_H_
