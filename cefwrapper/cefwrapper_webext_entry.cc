// The web-process module's way to the renderer side of the program (only for
// builds on cefcompat, where WebKit's web process loads a module instead of
// starting this executable).

#include "cefwrapper/wrapper_renderer_app.h"
#include "include/cefcompat_renderer_entry.h"

CefRefPtr<CefApp> CefCompatCreateRendererApp() {
  return new WrapperRendererApp();
}
