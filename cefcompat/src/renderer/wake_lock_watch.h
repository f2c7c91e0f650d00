// Tells the browser process when a page takes or drops a screen wake lock.
#ifndef CEFCOMPAT_SRC_RENDERER_WAKE_LOCK_WATCH_H_
#define CEFCOMPAT_SRC_RENDERER_WAKE_LOCK_WATCH_H_

#include <webkit2/webkit-web-extension.h>

namespace cefcompat {

// Watches the screen wake locks of |page|'s new main-frame window object
// (|context|), reporting each taken and each released one to the view
// through |extension|.
// WebKit keeps the screen on only through the desktop's D-Bus services;
// the browser process does it for X displays without them.
void WatchWakeLocks(WebKitWebExtension* extension,
                    WebKitWebPage* page,
                    JSCContext* context);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_RENDERER_WAKE_LOCK_WATCH_H_
