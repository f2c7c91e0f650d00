/*
 * Gives each popup of a browser view its own top-level window. The runtime style set at
 * construction is both reported to CEF and passed to the popup's window, so the two agree.
 */
#include "cefwrapper/wrapper_browser_view_delegate.h"

#include "cefwrapper/wrapper_window_delegate.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_helpers.h"

WrapperBrowserViewDelegate::WrapperBrowserViewDelegate(
    cef_runtime_style_t runtime_style)
    : runtime_style_(runtime_style) {}

bool WrapperBrowserViewDelegate::OnPopupBrowserViewCreated(
    CefRefPtr<CefBrowserView> browser_view,
    CefRefPtr<CefBrowserView> popup_browser_view,
    bool is_devtools) {
  CEF_REQUIRE_UI_THREAD();
  // The window keeps itself alive through CEF; no reference is kept here.
  CefWindow::CreateTopLevelWindow(new WrapperWindowDelegate(
      popup_browser_view, runtime_style_, CEF_SHOW_STATE_NORMAL));
  // True tells CEF that the popup already has its window, so it makes no default one.
  return true;
}

cef_runtime_style_t WrapperBrowserViewDelegate::GetBrowserRuntimeStyle() {
  CEF_REQUIRE_UI_THREAD();
  return runtime_style_;
}
