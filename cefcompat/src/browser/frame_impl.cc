// Frames: the main frame acts on the web view here; iframes are reached
// through messages to the web process.

#include "src/browser/frame_impl.h"

#include "include/cef_v8.h"
#include "src/common/value_codec.h"

namespace cefcompat {

FrameImpl::FrameImpl(CefBrowser* browser,
                     WebKitWebView* web_view,
                     bool is_main,
                     const std::string& id)
    : browser_(browser), web_view_(web_view), is_main_(is_main), id_(id) {}

void FrameImpl::Detach() {
  browser_ = nullptr;
  web_view_ = nullptr;
}

bool FrameImpl::IsValid() {
  return browser_ && browser_->IsValid();
}

void FrameImpl::LoadURL(const CefString& url) {
  if (!IsValid()) {
    return;
  }
  std::string target = url;
  if (is_main_) {
    webkit_web_view_load_uri(web_view_, target.c_str());
    return;
  }
  // Sub-frames are navigated from the web process.
  webkit_web_view_send_message_to_page(
      web_view_,
      webkit_user_message_new(
          kFrameLoadName, g_variant_new("(ss)", id_.c_str(), target.c_str())),
      nullptr, nullptr, nullptr);
}

void FrameImpl::ExecuteJavaScript(const CefString& code,
                                  const CefString& script_url,
                                  int start_line) {
  if (!IsValid() || !is_main_) {
    return;
  }
  std::string text = code;
  webkit_web_view_evaluate_javascript(web_view_, text.c_str(),
                                      static_cast<gssize>(text.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

bool FrameImpl::IsMain() {
  return is_main_;
}

bool FrameImpl::IsFocused() {
  // WebKit does not tell the UI process which frame has the focus.
  NOTIMPLEMENTED();
  return is_main_;
}

CefString FrameImpl::GetName() {
  if (!is_main_) {
    NOTIMPLEMENTED();  // sub-frames are known by identifier only
  }
  return CefString();
}

CefString FrameImpl::GetIdentifier() {
  return id_;
}

CefRefPtr<CefFrame> FrameImpl::GetParent() {
  if (is_main_ || !browser_) {
    return nullptr;
  }
  // Right for the main document's own iframes; how deeper ones nest is not
  // known here.
  NOTIMPLEMENTED();
  return browser_->GetMainFrame();
}

CefString FrameImpl::GetURL() {
  if (!IsValid()) {
    return CefString();
  }
  if (!is_main_) {
    NOTIMPLEMENTED();  // a sub-frame's address is not followed
    return CefString();
  }
  const gchar* uri = webkit_web_view_get_uri(web_view_);
  return std::string(uri ? uri : "");
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() {
  return browser_;
}

CefRefPtr<CefV8Context> FrameImpl::GetV8Context() {
  // Script contexts exist in the renderer process only.
  return nullptr;
}

void FrameImpl::SendProcessMessage(CefProcessId target_process,
                                   CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_RENDERER || !message || !IsValid()) {
    return;
  }
  WebKitUserMessage* user_message = webkit_user_message_new(
      kProcessMessageName, MessageToVariant(message, is_main_, id_));
  webkit_web_view_send_message_to_page(web_view_, user_message, nullptr,
                                       nullptr, nullptr);
}

}  // namespace cefcompat
