// Browser life span: creation, popups, closing.
#ifndef CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_
#define CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_
#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"

// Follows a browser from its creation to its end and lets the client steer popups. For a popup,
// OnBeforePopup() is asked first, and a created browser is announced by OnAfterCreated(). On
// closing, DoClose() is asked before OnBeforeClose() reports the end.
class CefClient;

class CefLifeSpanHandler : public virtual CefBaseRefCounted {
 public:
  typedef cef_window_open_disposition_t WindowOpenDisposition;

  // The reference parameters windowInfo, client, settings and extra_info can be replaced to shape
  // the new browser.
  virtual bool OnBeforePopup(CefRefPtr<CefBrowser> browser,
                             CefRefPtr<CefFrame> frame,
                             int popup_id,
                             const CefString& target_url,
                             const CefString& target_frame_name,
                             WindowOpenDisposition target_disposition,
                             bool user_gesture,
                             const CefPopupFeatures& popupFeatures,
                             CefWindowInfo& windowInfo,
                             CefRefPtr<CefClient>& client,
                             CefBrowserSettings& settings,
                             CefRefPtr<CefDictionaryValue>& extra_info,
                             bool* no_javascript_access) {
    // False allows the popup, and true cancels it.
    return false;
  }

  // popup_id matches the one given to OnBeforePopup().
  virtual void OnBeforePopupAborted(CefRefPtr<CefBrowser> browser,
                                    int popup_id) {}

  virtual void OnAfterCreated(CefRefPtr<CefBrowser> browser) {}

  virtual bool DoClose(CefRefPtr<CefBrowser> browser) { return false; }

  // Release stored references to this browser here.
  virtual void OnBeforeClose(CefRefPtr<CefBrowser> browser) {}
};

#endif  // CEF_INCLUDE_CEF_LIFE_SPAN_HANDLER_H_
