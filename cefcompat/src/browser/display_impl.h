// Displays over GDK's monitors.
#ifndef CEFCOMPAT_SRC_BROWSER_DISPLAY_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_DISPLAY_IMPL_H_

#include <gtk/gtk.h>

#include "include/views/cef_display.h"

namespace cefcompat {

// The display that shows most of |widget|'s window, or the primary one
// while the window isn't realised; null without any monitor.
CefRefPtr<CefDisplay> DisplayForWidget(GtkWidget* widget);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_DISPLAY_IMPL_H_
