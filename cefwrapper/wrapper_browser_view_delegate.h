#ifndef CEFWRAPPER_WRAPPER_BROWSER_VIEW_DELEGATE_H_
#define CEFWRAPPER_WRAPPER_BROWSER_VIEW_DELEGATE_H_

#include "include/views/cef_browser_view.h"

// Behaviour of the main browser view and of every popup's browser view: a
// popup that the client handler lets through gets a window of its own.
//
// Threading: UI thread.
class WrapperBrowserViewDelegate : public CefBrowserViewDelegate {
 public:
  explicit WrapperBrowserViewDelegate(cef_runtime_style_t runtime_style);

  // CefBrowserViewDelegate methods:
  bool OnPopupBrowserViewCreated(CefRefPtr<CefBrowserView> browser_view,
                                 CefRefPtr<CefBrowserView> popup_browser_view,
                                 bool is_devtools) override;
  cef_runtime_style_t GetBrowserRuntimeStyle() override;

 private:
  const cef_runtime_style_t runtime_style_;

  IMPLEMENT_REFCOUNTING(WrapperBrowserViewDelegate);
};

#endif  // CEFWRAPPER_WRAPPER_BROWSER_VIEW_DELEGATE_H_
