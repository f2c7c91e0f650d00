// Downloads: CEF starts none unless the client has a CefDownloadHandler, and
// cefcompat has no such handler, so every download the engine begins ends at
// once, before a file is made (WebKit would otherwise save it silently).
#ifndef CEFCOMPAT_SRC_BROWSER_DOWNLOADS_H_
#define CEFCOMPAT_SRC_BROWSER_DOWNLOADS_H_

#include <webkit2/webkit2.h>

namespace cefcompat {

// Cancels every download of |context|. UI thread.
void CancelAllDownloads(WebKitWebContext* context);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_DOWNLOADS_H_
