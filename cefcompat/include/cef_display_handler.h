// Browser display state (title, ...).
#ifndef CEF_INCLUDE_CEF_DISPLAY_HANDLER_H_
#define CEF_INCLUDE_CEF_DISPLAY_HANDLER_H_
#pragma once

#include <vector>

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"

// Reports changes in what a browser shows, such as its address, title and fullscreen mode. The
// callbacks have default bodies, so a handler can override just one of them. A client supplies the
// handler through CefClient::GetDisplayHandler().
class CefDisplayHandler : public virtual CefBaseRefCounted {
 public:
  virtual void OnAddressChange(CefRefPtr<CefBrowser> browser,
                               CefRefPtr<CefFrame> frame,
                               const CefString& url) {}
  virtual void OnTitleChange(CefRefPtr<CefBrowser> browser,
                             const CefString& title) {}
  virtual void OnFullscreenModeChange(CefRefPtr<CefBrowser> browser,
                                      bool fullscreen) {}
  virtual bool OnConsoleMessage(CefRefPtr<CefBrowser> browser,
                                cef_log_severity_t level,
                                const CefString& message,
                                const CefString& source,
                                int line) {
    // In CEF, false lets the message go on to the normal console output, and true suppresses it.
    return false;
  }
  // In CEF, progress runs from 0.0 to 1.0.
  virtual void OnLoadingProgressChange(CefRefPtr<CefBrowser> browser,
                                       double progress) {}
};

#endif  // CEF_INCLUDE_CEF_DISPLAY_HANDLER_H_
