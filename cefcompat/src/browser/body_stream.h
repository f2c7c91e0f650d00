// The response body of a custom-scheme request as a GInputStream: WebKit's
// reads (on the UI thread) take the pieces that the request's ResourceJob
// has read on the IO thread, paced by BodyFlow towards the web process.
#ifndef CEFCOMPAT_SRC_BROWSER_BODY_STREAM_H_
#define CEFCOMPAT_SRC_BROWSER_BODY_STREAM_H_

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "src/browser/resource_job.h"

namespace cefcompat {

// How far a body's job reads ahead of WebKit.
constexpr size_t kBodyReadAhead = 256 << 10;

// A new stream (full reference) over the body of |job|, whose headers are
// known. The stream holds |job| and aborts it when finalized; |view| (the
// view that asked, may be null) is held weakly, for flow control. UI thread.
GInputStream* NewBodyStream(CefRefPtr<ResourceJob> job, WebKitWebView* view);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BODY_STREAM_H_
