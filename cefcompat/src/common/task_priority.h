// Tasks of the engine layer's own that give way to more urgent work.
#ifndef CEFCOMPAT_SRC_COMMON_TASK_PRIORITY_H_
#define CEFCOMPAT_SRC_COMMON_TASK_PRIORITY_H_

#include <glib.h>

#include "include/base/cef_callback.h"
#include "include/internal/cef_types.h"

namespace cefcompat {

// Answers to custom-scheme requests run below GTK's redraw
// (G_PRIORITY_HIGH_IDLE + 20) on the UI thread: a burst of them must not
// hold back the window's next frame. WebKit's own answers from a web server
// never pass the UI thread at all.
constexpr int kSchemeAnswerPriority = G_PRIORITY_HIGH_IDLE + 30;

// CefPostTask with a GLib priority instead of the default one (which is
// G_PRIORITY_DEFAULT, as for every task posted through CEF's API).
bool PostTaskAt(CefThreadId thread, int priority, base::OnceClosure closure);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_COMMON_TASK_PRIORITY_H_
