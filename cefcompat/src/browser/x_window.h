// The X11 window behind a GTK top-level, as CEF's window handles are.
#ifndef CEFCOMPAT_SRC_BROWSER_X_WINDOW_H_
#define CEFCOMPAT_SRC_BROWSER_X_WINDOW_H_

#include <gtk/gtk.h>

#include "include/internal/cef_linux.h"

namespace cefcompat {

// Realises |toplevel| and returns its X window; 0 when GDK is not on X11.
// UI thread.
CefWindowHandle XWindowOf(GtkWidget* toplevel);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_X_WINDOW_H_
