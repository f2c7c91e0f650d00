// Keeps custom-scheme bodies from flooding a web process.
//
// WebKit sends every 8 KiB read of a scheme body to the web process as its
// own message, as fast as the body stream answers. WebKit's IPC thread in
// the web process reads its socket until it is empty before it sends
// anything, so while the browser stays ahead, nothing the web process sends
// (page messages, requests for other URLs) leaves it until the body ends.
// BodyFlow lets only a window of body bytes be ahead of what the web
// process has taken: every so many bytes it sends the page an acknowledge
// request behind the data, and further reads wait once the window is full.
#ifndef CEFCOMPAT_SRC_BROWSER_BODY_FLOW_H_
#define CEFCOMPAT_SRC_BROWSER_BODY_FLOW_H_

#include <webkit2/webkit2.h>

#include <cstddef>
#include <functional>

namespace cefcompat {

// Bytes that may be in flight to one web view's process.
constexpr size_t kBodyFlowWindow = 1 << 20;
// An acknowledge request goes out after this many bytes.
constexpr size_t kBodyFlowAckEvery = 256 << 10;

// Runs |deliver| (which hands |bytes| of body to WebKit) now, or later when
// the web process of |view| has caught up. UI thread only. A null |view|
// delivers at once. Waiting deliveries all run when the view goes away or
// its web process does not answer.
void BodyFlowDeliver(WebKitWebView* view,
                     size_t bytes,
                     std::function<void()> deliver);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BODY_FLOW_H_
