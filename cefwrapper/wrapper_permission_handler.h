#ifndef CEFWRAPPER_WRAPPER_PERMISSION_HANDLER_H_
#define CEFWRAPPER_WRAPPER_PERMISSION_HANDLER_H_

#include "include/cef_permission_handler.h"

// Grants every permission the page asks for without a prompt: the app is the
// user's own, and camera and microphone must work as in a native program.
//
// Threading: UI thread.
class WrapperPermissionHandler : public CefPermissionHandler {
 public:
  WrapperPermissionHandler() = default;

  // CefPermissionHandler methods:
  bool OnRequestMediaAccessPermission(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      const CefString& requesting_origin,
      uint32_t requested_permissions,
      CefRefPtr<CefMediaAccessCallback> callback) override;
  bool OnShowPermissionPrompt(
      CefRefPtr<CefBrowser> browser,
      uint64_t prompt_id,
      const CefString& requesting_origin,
      uint32_t requested_permissions,
      CefRefPtr<CefPermissionPromptCallback> callback) override;

 private:
  IMPLEMENT_REFCOUNTING(WrapperPermissionHandler);
};

#endif  // CEFWRAPPER_WRAPPER_PERMISSION_HANDLER_H_
