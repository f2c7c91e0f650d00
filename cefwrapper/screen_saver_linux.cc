// The screen saver of the X display, through the MIT-SCREEN-SAVER extension,
// whose suspension also stops the DPMS timers.

#include "cefwrapper/screen_saver.h"

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include "include/cef_app.h"

void SuspendScreenSaver(bool suspend) {
  ::Display* display = cef_get_xdisplay();
  if (!display) {
    return;
  }
  int event_base = 0;
  int error_base = 0;
  if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) {
    return;
  }
  XScreenSaverSuspend(display, suspend ? True : False);
  XFlush(display);
}
