// Permission requests (media capture and prompts).
#ifndef CEF_INCLUDE_CEF_PERMISSION_HANDLER_H_
#define CEF_INCLUDE_CEF_PERMISSION_HANDLER_H_
#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"

// Lets the client decide on permission requests, at once or later. A request method that returns
// true takes over the decision and answers through the callback it was given. Media access is
// answered with a bit mask or Cancel(), and a prompt with a single result value.
class CefMediaAccessCallback : public virtual CefBaseRefCounted {
 public:
  // A mask of the same kind as requested_permissions, where 0 grants nothing.
  virtual void Continue(uint32_t allowed_permissions) = 0;
  virtual void Cancel() = 0;
};

class CefPermissionPromptCallback : public virtual CefBaseRefCounted {
 public:
  virtual void Continue(cef_permission_request_result_t result) = 0;
};

class CefPermissionHandler : public virtual CefBaseRefCounted {
 public:
  virtual bool OnRequestMediaAccessPermission(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      const CefString& requesting_origin,
      uint32_t requested_permissions,
      CefRefPtr<CefMediaAccessCallback> callback) {
    // False leaves the request to the default handling.
    return false;
  }

  virtual bool OnShowPermissionPrompt(
      CefRefPtr<CefBrowser> browser,
      uint64_t prompt_id,
      const CefString& requesting_origin,
      uint32_t requested_permissions,
      CefRefPtr<CefPermissionPromptCallback> callback) {
    return false;
  }

  // prompt_id ties this to the earlier OnShowPermissionPrompt() call, so any matching prompt can
  // be taken down.
  virtual void OnDismissPermissionPrompt(
      CefRefPtr<CefBrowser> browser,
      uint64_t prompt_id,
      cef_permission_request_result_t result) {}
};

#endif  // CEF_INCLUDE_CEF_PERMISSION_HANDLER_H_
