// Browser and frame objects of the renderer side.

#include "src/renderer/render_browser.h"

#include <string>

#include "include/wrapper/cef_helpers.h"
#include "src/common/value_codec.h"
#include "src/renderer/v8_impl.h"

namespace cefcompat {

namespace {

// Represents a page and its frames to CEF callers in the web process. RenderBrowser keeps one
// RenderFrame per WebKit frame, keyed by the frame's id as decimal text and made when GetFrame
// first meets it. Navigation and history calls run as script in the main frame, while state
// queries read WebKit or stored fields. Detach cuts the objects off from the page; callers may
// still hold them, so later calls have to cope with a null page_ or browser_.
std::string FrameId(WebKitFrame* frame) {
  return std::to_string(webkit_frame_get_id(frame));
}

// A script world of cefcompat's own: the page's scripts cannot redefine
// what it reads of the document.
WebKitScriptWorld* OwnWorld() {
  // Made once and shared by every Evaluate call, so a frame has one context in this world rather
  // than a new one each time.
  static WebKitScriptWorld* world =
      webkit_script_world_new_with_name("cefcompat");
  return world;
}

// |expression| evaluated in |frame|'s document, as a string; empty when
// the frame has no script context.
std::string Evaluate(WebKitFrame* frame, const char* expression) {
  JSCContext* ctx =
      webkit_frame_get_js_context_for_script_world(frame, OwnWorld());
  if (!ctx) {
    return std::string();
  }
  std::string result;
  JSCValue* value = jsc_context_evaluate(ctx, expression, -1);
  // An expression that threw gives an empty string, the same as a frame without a context.
  if (value && !jsc_context_get_exception(ctx)) {
    char* text = jsc_value_to_string(value);
    result = text ? text : "";
    g_free(text);
  }
  // An exception left on the context would make the next Evaluate in this frame come back empty.
  jsc_context_clear_exception(ctx);
  if (value) {
    g_object_unref(value);
  }
  g_object_unref(ctx);
  return result;
}

}  // namespace

// The reference taken here lasts until the destructor, so frame_ can be used even after Detach.
RenderFrame::RenderFrame(RenderBrowser* browser, WebKitFrame* frame)
    : browser_(browser), frame_(WEBKIT_FRAME(g_object_ref(frame))) {}

RenderFrame::~RenderFrame() {
  g_object_unref(frame_);
}

void RenderFrame::Detach() {
  browser_ = nullptr;
  if (context_) {
    // Others may hold the context too, so it is invalidated before this frame lets go of its own
    // reference.
    static_cast<V8ContextImpl*>(context_.get())->Invalidate();
  }
  context_ = nullptr;
}

bool RenderFrame::IsValid() {
  CEF_REQUIRE_RENDERER_THREAD();
  return browser_ != nullptr;
}

void RenderFrame::LoadURL(const CefString& url) {
  CEF_REQUIRE_RENDERER_THREAD();
  // Navigates from script, the only way a web process can.
  JSCContext* ctx = webkit_frame_get_js_context(frame_);
  if (!ctx) {
    return;
  }
  JSCValue* location = jsc_context_evaluate(ctx, "window.location", -1);
  std::string target = url;
  // The URL is passed as an argument, not pasted into script text, so quotes in it need no
  // escaping. G_TYPE_NONE ends the argument list.
  JSCValue* result = jsc_value_object_invoke_method(
      location, "assign", G_TYPE_STRING, target.c_str(), G_TYPE_NONE);
  if (result) {
    g_object_unref(result);
  }
  // assign() throws for a URL it cannot parse; the exception is dropped here and the caller is not
  // told.
  jsc_context_clear_exception(ctx);
  g_object_unref(location);
  g_object_unref(ctx);
}

// Runs in the page's own script world, unlike Evaluate, so the code sees the page's globals. Its
// result and any exception are discarded.
void RenderFrame::ExecuteJavaScript(const CefString& code,
                                    const CefString& script_url,
                                    int start_line) {
  CEF_REQUIRE_RENDERER_THREAD();
  JSCContext* ctx = webkit_frame_get_js_context(frame_);
  if (!ctx) {
    return;
  }
  std::string text = code;
  std::string url = script_url;
  // An empty script URL is passed as null, and a line below 1 becomes 1; a negative one would
  // otherwise turn into a huge unsigned number.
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
  CEF_REQUIRE_RENDERER_THREAD();
  return webkit_frame_is_main_frame(frame_);
}

bool RenderFrame::IsFocused() {
  CEF_REQUIRE_RENDERER_THREAD();
  NOTIMPLEMENTED();
  return IsMain();
}

CefString RenderFrame::GetName() {
  CEF_REQUIRE_RENDERER_THREAD();
  if (!IsMain()) {
    NOTIMPLEMENTED();  // the main frame's name is empty, as in CEF
  }
  return CefString();
}

CefString RenderFrame::GetIdentifier() {
  CEF_REQUIRE_RENDERER_THREAD();
  return FrameId(frame_);
}

CefRefPtr<CefFrame> RenderFrame::GetParent() {
  CEF_REQUIRE_RENDERER_THREAD();
  if (!IsMain()) {
    NOTIMPLEMENTED();  // WebKit's web-process API has no parent frame
  }
  return nullptr;
}

CefString RenderFrame::GetURL() {
  CEF_REQUIRE_RENDERER_THREAD();
  const gchar* uri = webkit_frame_get_uri(frame_);
  return std::string(uri ? uri : "");
}

CefRefPtr<CefBrowser> RenderFrame::GetBrowser() {
  CEF_REQUIRE_RENDERER_THREAD();
  return browser_;
}

CefRefPtr<CefV8Context> RenderFrame::GetV8Context() {
  CEF_REQUIRE_RENDERER_THREAD();
  return context_;
}

void RenderFrame::SendProcessMessage(CefProcessId target_process,
                                     CefRefPtr<CefProcessMessage> message) {
  CEF_REQUIRE_RENDERER_THREAD();
  // The message is dropped silently if it is not for the browser process, is null, or comes after
  // a detach.
  if (target_process != PID_BROWSER || !message || !browser_ ||
      !browser_->page()) {
    return;
  }
  // The new message is a floating reference that the send call takes over, so it is not released
  // here. The null callback means no reply is awaited.
  WebKitUserMessage* user_message = webkit_user_message_new(
      kProcessMessageName,
      MessageToVariant(message, IsMain(), FrameId(frame_)));
  webkit_web_page_send_message_to_view(browser_->page(), user_message, nullptr,
                                       nullptr, nullptr);
}

RenderBrowser::RenderBrowser(WebKitWebPage* page) : page_(page) {}

RenderBrowser::~RenderBrowser() = default;

// Returns the same object for the same frame each time, so state kept on it, such as its V8
// context, is found again.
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

// Searches only the frames already made and creates none, whereas GetMainFrame makes the object if
// needed.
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
      // Detached before it is erased, because a caller may still hold the frame and must find it
      // invalid.
      it->second->Detach();
      // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
      it = frames_.erase(it);
    } else {
      ++it;
    }
  }
}

// Frames are detached while the map still lists them. With page_ null afterwards, IsValid is
// false, GetIdentifier gives 0 and GetMainFrame gives null.
void RenderBrowser::Detach() {
  for (auto& f : frames_) {
    f.second->Detach();
  }
  frames_.clear();
  page_ = nullptr;
}

bool RenderBrowser::IsValid() {
  CEF_REQUIRE_RENDERER_THREAD();
  return page_ != nullptr;
}

CefRefPtr<CefBrowserHost> RenderBrowser::GetHost() {
  CEF_REQUIRE_RENDERER_THREAD();
  // The host exists in the browser process only.
  return nullptr;
}

bool RenderBrowser::CanGoBack() {
  CEF_REQUIRE_RENDERER_THREAD();
  return can_go_back_;
}

void RenderBrowser::GoBack() {
  CEF_REQUIRE_RENDERER_THREAD();
  ExecuteOnMain("history.back()");
}

bool RenderBrowser::CanGoForward() {
  CEF_REQUIRE_RENDERER_THREAD();
  return can_go_forward_;
}

void RenderBrowser::GoForward() {
  CEF_REQUIRE_RENDERER_THREAD();
  ExecuteOnMain("history.forward()");
}

bool RenderBrowser::IsLoading() {
  CEF_REQUIRE_RENDERER_THREAD();
  // The main document loads until its load event, as Chromium's frame
  // reports; a navigation not yet committed is the browser process's.
  WebKitFrame* main = MainWebKitFrame();
  if (!main) {
    return false;
  }
  std::string state = Evaluate(main, "document.readyState");
  // "interactive" counts as loading because images and other subresources may still be on their
  // way. "complete" gives false, and so does the empty string of a frame without a context.
  return state == "loading" || state == "interactive";
}

void RenderBrowser::Reload() {
  CEF_REQUIRE_RENDERER_THREAD();
  ExecuteOnMain("location.reload()");
}

void RenderBrowser::ReloadIgnoreCache() {
  CEF_REQUIRE_RENDERER_THREAD();
  NOTIMPLEMENTED();  // a page cannot bypass the cache: a plain reload
  Reload();
}

void RenderBrowser::StopLoad() {
  CEF_REQUIRE_RENDERER_THREAD();
  ExecuteOnMain("window.stop()");
}

int RenderBrowser::GetIdentifier() {
  CEF_REQUIRE_RENDERER_THREAD();
  return page_ ? static_cast<int>(webkit_web_page_get_id(page_)) : 0;
}

bool RenderBrowser::IsSame(CefRefPtr<CefBrowser> that) {
  CEF_REQUIRE_RENDERER_THREAD();
  // Compares object identity, so a null |that| gives false.
  return that.get() == this;
}

bool RenderBrowser::IsPopup() {
  CEF_REQUIRE_RENDERER_THREAD();
  NOTIMPLEMENTED();  // the web process is not told how its page was made
  return false;
}

bool RenderBrowser::HasDocument() {
  CEF_REQUIRE_RENDERER_THREAD();
  return page_ && webkit_web_page_get_uri(page_);
}

CefRefPtr<CefFrame> RenderBrowser::GetMainFrame() {
  CEF_REQUIRE_RENDERER_THREAD();
  WebKitFrame* main = MainWebKitFrame();
  // May add the main frame to frames_, so a call here can raise GetFrameCount from 0 to 1.
  return main ? GetFrame(main) : nullptr;
}

CefRefPtr<CefFrame> RenderBrowser::GetFocusedFrame() {
  CEF_REQUIRE_RENDERER_THREAD();
  NOTIMPLEMENTED();
  return GetMainFrame();
}

CefRefPtr<CefFrame> RenderBrowser::GetFrameByIdentifier(
    const CefString& identifier) {
  CEF_REQUIRE_RENDERER_THREAD();
  // Finds only frames that GetFrame has already made; the key is the text that
  // RenderFrame::GetIdentifier returns.
  auto it = frames_.find(identifier.ToString());
  return it == frames_.end() ? nullptr : it->second;
}

CefRefPtr<CefFrame> RenderBrowser::GetFrameByName(const CefString& name) {
  CEF_REQUIRE_RENDERER_THREAD();
  if (name.empty()) {
    return GetMainFrame();
  }
  NOTIMPLEMENTED();  // sub-frames are known by identifier only
  return nullptr;
}

size_t RenderBrowser::GetFrameCount() {
  CEF_REQUIRE_RENDERER_THREAD();
  // Counts the frames met so far, which can be fewer than the document holds.
  return frames_.size();
}

void RenderBrowser::GetFrameIdentifiers(std::vector<CefString>& identifiers) {
  CEF_REQUIRE_RENDERER_THREAD();
  identifiers.clear();
  for (auto& f : frames_) {
    identifiers.push_back(f.first);
  }
}

void RenderBrowser::GetFrameNames(std::vector<CefString>& names) {
  CEF_REQUIRE_RENDERER_THREAD();
  names.clear();
  NOTIMPLEMENTED();  // sub-frames are known by identifier only
}

WebKitFrame* RenderBrowser::MainWebKitFrame() {
  if (!page_) {
    return nullptr;
  }
  // Deprecated in WebKit's API, yet the only way to a page's main frame.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  return webkit_web_page_get_main_frame(page_);
  G_GNUC_END_IGNORE_DEPRECATIONS
}

// Does nothing when there is no main frame, as after Detach, so the navigation methods need no
// check of their own.
void RenderBrowser::ExecuteOnMain(const char* script) {
  CefRefPtr<CefFrame> frame = GetMainFrame();
  if (frame) {
    frame->ExecuteJavaScript(std::string(script), CefString(), 1);
  }
}

}  // namespace cefcompat
