/*
 * Answers CEF's media access requests and permission prompts at once, on the UI thread, through
 * the callback that comes with each.
 */
#include "cefwrapper/wrapper_permission_handler.h"
#include "include/wrapper/cef_helpers.h"

bool WrapperPermissionHandler::OnRequestMediaAccessPermission(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    const CefString& requesting_origin,
    uint32_t requested_permissions,
    CefRefPtr<CefMediaAccessCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  // The requested mask goes back unchanged, so a request for camera and microphone together gets
  // both.
  callback->Continue(requested_permissions);
  return true;
}

bool WrapperPermissionHandler::OnShowPermissionPrompt(
    CefRefPtr<CefBrowser> browser,
    uint64_t prompt_id,
    const CefString& requesting_origin,
    uint32_t requested_permissions,
    CefRefPtr<CefPermissionPromptCallback> callback) {
  CEF_REQUIRE_UI_THREAD();
  callback->Continue(CEF_PERMISSION_RESULT_ACCEPT);
  return true;
}
