// Small X11 probe for the end-to-end tests, for what xprop and xdotool do not
// give exactly:
//   e2e_xtool close WINDOW        asks WINDOW to close (WM_DELETE_WINDOW), as
//                                 a window manager's close button does
//   e2e_xtool prop WINDOW NAME    prints the property's type name and its
//                                 bytes in hex ("UTF8_STRING 54c3a9"; 32-bit
//                                 items as 4 bytes each, low byte first)
//   e2e_xtool active              prints the root's _NET_ACTIVE_WINDOW
//   e2e_xtool click WINDOW X Y    sends WINDOW a press and release of the
//                                 first button at X,Y in it, without moving
//                                 the pointer (XWayland without a Wayland
//                                 pointer ends on XTEST's pointer motion)
//   e2e_xtool saver SECONDS       sets the server's screen-saver timeout
//   e2e_xtool saver-state         prints the screen saver's state: "on",
//                                 "off" (counting down) or "disabled"
//                                 (no timeout, or suspended by a client)
// WINDOW is a decimal or 0x-prefixed id. Uses $DISPLAY.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

int Close(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return 0;
}

int SetSaverTimeout(Display* display, int seconds) {
  XSetScreenSaver(display, seconds, 0, DefaultBlanking, DefaultExposures);
  XSync(display, False);
  return 0;
}

int PrintSaverState(Display* display) {
  int event_base = 0, error_base = 0;
  if (!XScreenSaverQueryExtension(display, &event_base, &error_base)) {
    fprintf(stderr, "no MIT-SCREEN-SAVER extension\n");
    return 1;
  }
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
  printf("%s\n", info->state == ScreenSaverOn    ? "on"
                 : info->state == ScreenSaverOff ? "off"
                                                 : "disabled");
  XFree(info);
  return 0;
}

int PrintProperty(Display* display, Window window, const char* name) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0,
                         1 << 20, False, AnyPropertyType, &type, &format,
                         &count, &remaining, &data) != Success ||
      type == None) {
    printf("none\n");
    return 0;
  }
  char* type_name = XGetAtomName(display, type);
  printf("%s ", type_name);
  XFree(type_name);
  if (format == 32) {
    // Xlib hands 32-bit items over as longs; print each as 4 bytes, low
    // byte first, whatever the width of long.
    const long* items = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      const unsigned long item = static_cast<unsigned long>(items[i]);
      for (int b = 0; b < 4; ++b) {
        printf("%02lx", (item >> (8 * b)) & 0xff);
      }
    }
  } else {
    const unsigned long bytes = format == 8 ? count : count * 2;
    for (unsigned long i = 0; i < bytes; ++i) {
      printf("%02x", data[i]);
    }
  }
  printf("\n");
  XFree(data);
  return 0;
}

int PrintActive(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, DefaultRootWindow(display),
                         XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0,
                         1, False, XA_WINDOW, &type, &format, &count,
                         &remaining, &data) != Success ||
      count == 0) {
    printf("0\n");
    return 0;
  }
  printf("%lu\n", *reinterpret_cast<unsigned long*>(data));
  XFree(data);
  return 0;
}

int Click(Display* display, Window window, int x, int y) {
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent event{};
    event.xbutton.type = type;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.subwindow = None;
    event.xbutton.time = CurrentTime;
    event.xbutton.x = x;
    event.xbutton.y = y;
    event.xbutton.same_screen = True;
    event.xbutton.button = Button1;
    event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
    if (!XSendEvent(display, window, False,
                    type == ButtonPress ? ButtonPressMask : ButtonReleaseMask,
                    &event)) {
      return 1;
    }
  }
  XSync(display, False);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    fprintf(stderr, "cannot open display\n");
    return 2;
  }
  int result = 2;
  if (argc == 3 && !strcmp(argv[1], "close")) {
    result = Close(display, strtoul(argv[2], nullptr, 0));
  } else if (argc == 4 && !strcmp(argv[1], "prop")) {
    result = PrintProperty(display, strtoul(argv[2], nullptr, 0), argv[3]);
  } else if (argc == 3 && !strcmp(argv[1], "saver")) {
    result = SetSaverTimeout(display, atoi(argv[2]));
  } else if (argc == 2 && !strcmp(argv[1], "saver-state")) {
    result = PrintSaverState(display);
  } else if (argc == 2 && !strcmp(argv[1], "active")) {
    result = PrintActive(display);
  } else if (argc == 5 && !strcmp(argv[1], "click")) {
    result = Click(display, strtoul(argv[2], nullptr, 0), atoi(argv[3]),
                   atoi(argv[4]));
  } else {
    fprintf(stderr,
            "usage: e2e_xtool close|prop|active|click|saver|saver-state ...\n");
  }
  XCloseDisplay(display);
  return result;
}
