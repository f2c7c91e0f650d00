// Browser and frame objects of the renderer side.

#include "src/renderer/render_browser.h"

#include <string>

#include "src/common/value_codec.h"
#include "src/renderer/v8_impl.h"

namespace cefcompat {

namespace {

std::string FrameId(WebKitFrame* frame) {
  return std::to_string(webkit_frame_get_id(frame));
}

}  // namespace

RenderFrame::RenderFrame(RenderBrowser* browser, WebKitFrame* frame)
    : browser_(browser), frame_(WEBKIT_FRAME(g_object_ref(frame))) {}

RenderFrame::~RenderFrame() {
  g_object_unref(frame_);
}

void RenderFrame::Detach() {
  browser_ = nullptr;
  if (context_) {
    static_cast<V8ContextImpl*>(context_.get())->Invalidate();
  }
  context_ = nullptr;
}

bool RenderFrame::IsValid() {
  return browser_ != nullptr;
}

void RenderFrame::LoadURL(const CefString& url) {
  // Navigates from script, the only way a web process can.
  JSCContext* ctx = webkit_frame_get_js_context(frame_);
  if (!ctx) {
    return;
  }
  JSCValue* location = jsc_context_evaluate(ctx, "window.location", -1);
  std::string target = url;
  JSCValue* result = jsc_value_object_invoke_method(
      location, "assign", G_TYPE_STRING, target.c_str(), G_TYPE_NONE);
  if (result) {
    g_object_unref(result);
  }
  jsc_context_clear_exception(ctx);
  g_object_unref(location);
  g_object_unref(ctx);
}

void RenderFrame::ExecuteJavaScript(const CefString& code,
                                    const CefString& script_url,
                                    int start_line) {
  JSCContext* ctx = webkit_frame_get_js_context(frame_);
  if (!ctx) {
    return;
  }
  std::string text = code;
  std::string url = script_url;
  JSCValue* result = jsc_context_evaluate_with_source_uri(
      ctx, text.c_str(), static_cast<gssize>(text.size()),
      url.empty() ? nullptr : url.c_str(),
      static_cast<guint>(start_line > 0 ? start_line : 1));
  if (result) {
    g_object_unref(result);
  }
  jsc_context_clear_exception(ctx);
  g_object_unref(ctx);
}

bool RenderFrame::IsMain() {
  return webkit_frame_is_main_frame(frame_);
}

bool RenderFrame::IsFocused() {
  return IsMain();
}

CefString RenderFrame::GetName() {
  return CefString();
}

CefString RenderFrame::GetIdentifier() {
  return FrameId(frame_);
}

CefRefPtr<CefFrame> RenderFrame::GetParent() {
  return nullptr;
}

CefString RenderFrame::GetURL() {
  const gchar* uri = webkit_frame_get_uri(frame_);
  return std::string(uri ? uri : "");
}

CefRefPtr<CefBrowser> RenderFrame::GetBrowser() {
  return browser_;
}

CefRefPtr<CefV8Context> RenderFrame::GetV8Context() {
  return context_;
}

void RenderFrame::SendProcessMessage(CefProcessId target_process,
                                     CefRefPtr<CefProcessMessage> message) {
  if (target_process != PID_BROWSER || !message || !browser_ ||
      !browser_->page()) {
    return;
  }
  WebKitUserMessage* user_message = webkit_user_message_new(
      kProcessMessageName,
      MessageToVariant(message, IsMain(), FrameId(frame_)));
  webkit_web_page_send_message_to_view(browser_->page(), user_message, nullptr,
                                       nullptr, nullptr);
}

RenderBrowser::RenderBrowser(WebKitWebPage* page) : page_(page) {}

RenderBrowser::~RenderBrowser() = default;

CefRefPtr<RenderFrame> RenderBrowser::GetFrame(WebKitFrame* frame) {
  std::string id = FrameId(frame);
  auto it = frames_.find(id);
  if (it != frames_.end()) {
    return it->second;
  }
  CefRefPtr<RenderFrame> result = new RenderFrame(this, frame);
  frames_[id] = result;
  return result;
}

CefRefPtr<CefFrame> RenderBrowser::GetMainFrameIfKnown() {
  for (auto& f : frames_) {
    if (webkit_frame_is_main_frame(f.second->frame())) {
      return f.second;
    }
  }
  return nullptr;
}

void RenderBrowser::ForgetSubFrames() {
  for (auto it = frames_.begin(); it != frames_.end();) {
    if (!webkit_frame_is_main_frame(it->second->frame())) {
      it->second->Detach();
      it = frames_.erase(it);
    } else {
      ++it;
    }
  }
}

void RenderBrowser::Detach() {
  for (auto& f : frames_) {
    f.second->Detach();
  }
  frames_.clear();
  page_ = nullptr;
}

bool RenderBrowser::IsValid() {
  return page_ != nullptr;
}

CefRefPtr<CefBrowserHost> RenderBrowser::GetHost() {
  // The host exists in the browser process only.
  return nullptr;
}

bool RenderBrowser::CanGoBack() {
  return false;
}

void RenderBrowser::GoBack() {
  ExecuteOnMain("history.back()");
}

bool RenderBrowser::CanGoForward() {
  return false;
}

void RenderBrowser::GoForward() {
  ExecuteOnMain("history.forward()");
}

bool RenderBrowser::IsLoading() {
  return false;
}

void RenderBrowser::Reload() {
  ExecuteOnMain("location.reload()");
}

void RenderBrowser::ReloadIgnoreCache() {
  Reload();
}

void RenderBrowser::StopLoad() {
  ExecuteOnMain("window.stop()");
}

int RenderBrowser::GetIdentifier() {
  return page_ ? static_cast<int>(webkit_web_page_get_id(page_)) : 0;
}

bool RenderBrowser::IsSame(CefRefPtr<CefBrowser> that) {
  return that.get() == this;
}

bool RenderBrowser::IsPopup() {
  return false;
}

bool RenderBrowser::HasDocument() {
  return page_ != nullptr;
}

CefRefPtr<CefFrame> RenderBrowser::GetMainFrame() {
  if (!page_) {
    return nullptr;
  }
  // Deprecated in WebKit's API, yet the only way to a page's main frame.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return GetFrame(webkit_web_page_get_main_frame(page_));
  G_GNUC_END_IGNORE_DEPRECATIONS
}

CefRefPtr<CefFrame> RenderBrowser::GetFocusedFrame() {
  return GetMainFrame();
}

CefRefPtr<CefFrame> RenderBrowser::GetFrameByIdentifier(
    const CefString& identifier) {
  auto it = frames_.find(identifier.ToString());
  return it == frames_.end() ? nullptr : it->second;
}

CefRefPtr<CefFrame> RenderBrowser::GetFrameByName(const CefString& name) {
  return name.empty() ? GetMainFrame() : nullptr;
}

size_t RenderBrowser::GetFrameCount() {
  return frames_.size();
}

void RenderBrowser::GetFrameIdentifiers(std::vector<CefString>& identifiers) {
  identifiers.clear();
  for (auto& f : frames_) {
    identifiers.push_back(f.first);
  }
}

void RenderBrowser::GetFrameNames(std::vector<CefString>& names) {
  names.clear();
}

void RenderBrowser::ExecuteOnMain(const char* script) {
  CefRefPtr<CefFrame> frame = GetMainFrame();
  if (frame) {
    frame->ExecuteJavaScript(std::string(script), CefString(), 1);
  }
}

}  // namespace cefcompat
