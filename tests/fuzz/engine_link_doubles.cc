// Link doubles for the engine entry points that the program's browser-side
// classes name. The fuzz targets never start the engine, so none of these is
// reached; building the WebKit-backed side with the fuzzer flags would only
// slow the fuzz build down.
#include <cstdlib>

#include "include/cef_app.h"
#include "include/cef_image.h"
#include "include/cef_scheme.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_window.h"

namespace {

[[noreturn]] void NotInFuzzing() {
  // Reaching the engine from a fuzzed path is a fault of the target itself.
  abort();
}

}  // namespace

CefRefPtr<CefBrowserView> CefBrowserView::CreateBrowserView(
    CefRefPtr<CefClient> client,
    const CefString& url,
    const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info,
    CefRefPtr<CefRequestContext> request_context,
    CefRefPtr<CefBrowserViewDelegate> delegate) {
  NotInFuzzing();
}

CefRefPtr<CefBrowserView> CefBrowserView::GetForBrowser(
    CefRefPtr<CefBrowser> browser) {
  NotInFuzzing();
}

CefRefPtr<CefWindow> CefWindow::CreateTopLevelWindow(
    CefRefPtr<CefWindowDelegate> delegate) {
  NotInFuzzing();
}

CefRefPtr<CefImage> CefImage::CreateImage() {
  NotInFuzzing();
}

bool CefRegisterSchemeHandlerFactory(
    const CefString& scheme_name,
    const CefString& domain_name,
    CefRefPtr<CefSchemeHandlerFactory> factory) {
  NotInFuzzing();
}

void CefQuitMessageLoop() {
  NotInFuzzing();
}

XDisplay* cef_get_xdisplay(void) {
  NotInFuzzing();
}
