// WebKit keeps the screen on for a wake lock only through the desktop's
// D-Bus services; a board running a bare X server has none. The
// MIT-SCREEN-SAVER suspension covers both the saver and the DPMS timers.

#include "src/browser/screen_saver_hold.h"

#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>

namespace cefcompat {

namespace {

int g_wake_locks = 0;  // UI thread only

void Suspend(bool suspend) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) {
    return;
  }
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  int event_base = 0;
  int error_base = 0;
  if (!XScreenSaverQueryExtension(xdisplay, &event_base, &error_base)) {
    return;
  }
  XScreenSaverSuspend(xdisplay, suspend ? True : False);
  XFlush(xdisplay);
}

}  // namespace

void HoldScreenSaver(int delta) {
  const int before = g_wake_locks;
  g_wake_locks += delta;
  if (g_wake_locks < 0) {
    g_wake_locks = 0;
  }
  if ((before > 0) != (g_wake_locks > 0)) {
    Suspend(g_wake_locks > 0);
  }
}

}  // namespace cefcompat
