// X11 window properties of browser windows.

#include "cefwrapper/wrapper_handler.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>
#include <vector>

#include "include/cef_browser.h"
#include "include/wrapper/cef_helpers.h"

namespace {

// The X display and the browser's top-level X window, or false while
// either is missing.
bool GetX11Window(CefRefPtr<CefBrowser> browser,
                  ::Display** display,
                  ::Window* window) {
  *display = cef_get_xdisplay();
  if (!*display) {
    return false;
  }
  *window = browser->GetHost()->GetWindowHandle();
  return *window != 0;
}

}  // namespace

void WrapperHandler::SetX11WindowTitle(CefRefPtr<CefBrowser> browser,
                                       const CefString& title) {
  const std::string text = title.ToString();

  ::Display* display = nullptr;
  ::Window window = 0;
  if (!GetX11Window(browser, &display, &window)) {
    return;
  }

  const char* names[] = {"_NET_WM_NAME", "UTF8_STRING"};
  Atom atoms[2];
  XInternAtoms(display, const_cast<char**>(names), 2, False, atoms);

  // The UTF-8 bytes without a terminating NUL.
  XChangeProperty(display, window, atoms[0], atoms[1], 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  // WM_NAME for older window managers, with the same bytes.
  XStoreName(display, window, text.c_str());
}

void WrapperHandler::SetX11WindowClass(CefRefPtr<CefBrowser> browser,
                                       const std::string& name,
                                       const std::string& id) {
  ::Display* display = nullptr;
  ::Window window = 0;
  if (!GetX11Window(browser, &display, &window)) {
    return;
  }

  // XSetClassHint takes writable strings; keep copies alive for the call.
  std::vector<char> res_name(id.begin(), id.end());
  res_name.push_back('\0');
  std::vector<char> res_class(name.begin(), name.end());
  res_class.push_back('\0');
  XClassHint hint;
  hint.res_name = res_name.data();
  hint.res_class = res_class.data();
  XSetClassHint(display, window, &hint);
  XFlush(display);
}
