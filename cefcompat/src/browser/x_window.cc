// X window ids of GTK windows.

#include "src/browser/x_window.h"

#include <gdk/gdkx.h>

namespace cefcompat {

CefWindowHandle XWindowOf(GtkWidget* toplevel) {
  gtk_widget_realize(toplevel);
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!window || !GDK_IS_X11_WINDOW(window)) {
    return 0;
  }
  return gdk_x11_window_get_xid(window);
}

}  // namespace cefcompat
