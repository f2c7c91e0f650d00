// A view that shows a browser.
#ifndef CEF_INCLUDE_VIEWS_CEF_BROWSER_VIEW_H_
#define CEF_INCLUDE_VIEWS_CEF_BROWSER_VIEW_H_
#pragma once

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/views/cef_browser_view_delegate.h"
#include "include/views/cef_view.h"

// Declares the view that places a browser in a Views layout. At creation it is given a CefClient
// for the browser and a separate delegate for the view's own callbacks. GetBrowser leads from the
// view to its browser.
class CefBrowserView : public CefView {
 public:
  static CefRefPtr<CefBrowserView> CreateBrowserView(
      CefRefPtr<CefClient> client,
      const CefString& url,
      const CefBrowserSettings& settings,
      CefRefPtr<CefDictionaryValue> extra_info,
      CefRefPtr<CefRequestContext> request_context,
      CefRefPtr<CefBrowserViewDelegate> delegate);

  // The way back from GetBrowser, for code that holds just the browser.
  static CefRefPtr<CefBrowserView> GetForBrowser(CefRefPtr<CefBrowser> browser);

  virtual CefRefPtr<CefBrowser> GetBrowser() = 0;
  virtual void SetPreferAccelerators(bool prefer_accelerators) = 0;
  virtual cef_runtime_style_t GetRuntimeStyle() = 0;
};

#endif  // CEF_INCLUDE_VIEWS_CEF_BROWSER_VIEW_H_
