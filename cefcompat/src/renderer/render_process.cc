// Web-process side: maps WebKit's page, frame and script-world signals onto
// CefRenderProcessHandler.

#include "src/renderer/render_process.h"

#include <jsc/jsc.h>
#include "include/cef_scheme.h"
#include "src/common/direct_connections.h"
#include "src/common/history_state.h"
#include "src/common/logging_impl.h"
#include "src/common/value_codec.h"
#include "src/renderer/cross_origin_isolation.h"
#include "src/renderer/media_source.h"
#include "src/renderer/render_browser.h"
#include "src/renderer/v8_impl.h"
#include "src/renderer/wake_lock_watch.h"

namespace cefcompat {

namespace {

// The one object behind the signal handlers, set by Start and not deleted here. Its address is the
// user data of the handlers, so it has to outlive their connections. A page enters browsers_ in
// OnPageCreated and leaves it in OnPageGone. In between, OnPageMessage and OnWindowObjectCleared
// look the page up there and pass what they get to the app's handler, which may be null.
RenderProcess* g_render_process = nullptr;

// Sub-frames that the browser knows only by the URL that failed to load
// are the iframe elements of the main document showing that URL. Returns
// how many there are and, with |new_url|, points them there.
int ForEachIframeShowing(CefRefPtr<RenderBrowser> browser,
                         const std::string& url,
                         const std::string* new_url) {
  // Deprecated in WebKit's API, yet the only way to a page's main frame.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* main = webkit_web_page_get_main_frame(browser->page());
  G_GNUC_END_IGNORE_DEPRECATIONS
  JSCContext* ctx = webkit_frame_get_js_context(main);
  // Without a script context there is no document to search, which counts as no match.
  if (!ctx) {
    return 0;
  }
  // The URLs go in as call arguments rather than being pasted into the script text, so quotes in a
  // URL need no escaping. Only elements of the main document itself are searched, not those inside
  // nested frames.
  JSCValue* fn = jsc_context_evaluate(
      ctx,
      "(function (url, next) { let n = 0;"
      " for (const f of document.querySelectorAll('iframe, frame')) {"
      "   if (f.src === url) { n++; if (next !== null) f.src = next; } }"
      " return n; })",
      -1);
  // A null second argument makes the script count without changing anything. With two iframes
  // showing the URL the result is 2 either way.
  JSCValue* args[2] = {jsc_value_new_string(ctx, url.c_str()),
                       new_url ? jsc_value_new_string(ctx, new_url->c_str())
                               : jsc_value_new_null(ctx)};
  JSCValue* result = jsc_value_function_callv(fn, 2, args);
  int count =
      result && jsc_value_is_number(result) ? jsc_value_to_int32(result) : 0;
  // An error thrown by the script must not stay pending in the page's context, where later calls
  // would see it.
  jsc_context_clear_exception(ctx);
  for (JSCValue* v : args) {
    g_object_unref(v);
  }
  if (result) {
    g_object_unref(result);
  }
  g_object_unref(fn);
  g_object_unref(ctx);
  return count;
}

// Answers the browser process's two frame requests. A find request is answered with whether any
// iframe shows the URL; a load request gets no reply, and a malformed one is dropped.
void HandleFrameMessage(CefRefPtr<RenderBrowser> browser,
                        WebKitUserMessage* message) {
  GVariant* params = webkit_user_message_get_parameters(message);
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kFindFrameName) == 0) {
    int count = 0;
    if (browser && params &&
        g_variant_is_of_type(params, G_VARIANT_TYPE("(s)"))) {
      // The &s format borrows the string from params, so it is not freed here.
      const gchar* url = nullptr;
      g_variant_get(params, "(&s)", &url);
      count = ForEachIframeShowing(browser, url, nullptr);
    }
    // Sent on each path, also without a browser or with parameters of the wrong type, when count
    // stays 0 and the answer is false. The sender is not left waiting.
    webkit_user_message_send_reply(
        message, webkit_user_message_new(kFindFrameName,
                                         g_variant_new("(b)", count > 0)));
    return;
  }
  // kFrameLoadName: (frame identifier, url). Identifiers are WebKit frame
  // ids, or "url:" + the URL an iframe failed to show.
  if (!browser || !params ||
      !g_variant_is_of_type(params, G_VARIANT_TYPE("(ss)"))) {
    return;
  }
  const gchar* id = nullptr;
  const gchar* url = nullptr;
  g_variant_get(params, "(&s&s)", &id, &url);
  std::string frame_id = id;
  std::string target = url;
  // For "url:X" the part after the four-character prefix, X, is matched against the iframes' src.
  // An identifier shorter than the prefix does not match and goes to the lookup below.
  if (frame_id.compare(0, 4, "url:") == 0) {
    ForEachIframeShowing(browser, frame_id.substr(4), &target);
    return;
  }
  CefRefPtr<CefFrame> frame = browser->GetFrameByIdentifier(frame_id);
  // The frame may have gone since the browser process learned its identifier; the load is then
  // dropped.
  if (frame) {
    frame->LoadURL(target);
  }
}

// Scheme registration in the web process: the schemes are served by the
// browser process, so this only records them (for the media source).
class RendererSchemeRegistrar : public CefSchemeRegistrar {
 public:
  bool AddCustomScheme(const CefString& scheme_name, int options) override {
    schemes.push_back(scheme_name.ToString());
    return true;
  }
  std::vector<std::string> schemes;
};

// The string list |key| of the start data, or nothing.
std::vector<std::string> LookUpStrings(GVariant* data, const char* key) {
  std::vector<std::string> strings;
  GVariantIter* iter = nullptr;
  // On success the lookup allocates the iterator, which is freed below. A missing key or another
  // type leaves the list empty.
  if (g_variant_lookup(data, key, "as", &iter)) {
    const gchar* each = nullptr;
    while (g_variant_iter_next(iter, "&s", &each)) {
      // Copies the string, which still belongs to the variant.
      strings.push_back(each);
    }
    g_variant_iter_free(iter);
  }
  return strings;
}

}  // namespace

// static
void RenderProcess::Start(WebKitWebExtension* extension,
                          const GVariant* user_data,
                          CefRefPtr<CefApp> app) {
  // A second call would connect the signals again and report each page twice.
  if (g_render_process) {
    return;
  }
  std::vector<std::string> schemes;
  std::vector<std::string> isolated_schemes;
  // GLib's variant functions take a non-const pointer; the data is only read here.
  GVariant* data = const_cast<GVariant*>(user_data);
  // The lookups below need a dictionary. With other data, or none, the defaults stay: no schemes,
  // and log levels untouched.
  if (data && g_variant_is_of_type(data, G_VARIANT_TYPE("a{sv}"))) {
    gint32 level = 0;
    gint32 vlog = 0;
    if (g_variant_lookup(data, "log-level", "i", &level)) {
      // Read only when a log level was given. If it is missing, vlog stays 0.
      g_variant_lookup(data, "vlog-level", "i", &vlog);
      SetLogLevels(level, vlog);
    }
    isolated_schemes = LookUpStrings(data, "isolated-schemes");
    if (!isolated_schemes.empty()) {
      // No script has run in the process yet.
      EnableSharedArrayBuffer();
    }
    // The b format writes a gboolean, which is wider than a C++ bool, so the variable must have
    // this type.
    gboolean direct = FALSE;
    if (g_variant_lookup(data, "direct-connections", "b", &direct) && direct) {
      // WebKit calls this as the process starts, before any page exists.
      UseDirectConnections();
    }
    schemes = LookUpStrings(data, "schemes");
  }
  g_render_process = new RenderProcess(extension, app);
  // Set before control returns to the main loop, so OnWindowObjectCleared finds the list filled
  // for the first page.
  g_render_process->isolated_schemes_ = isolated_schemes;
  // Comes before the first calls into the app below.
  SetTaskPostingEnabled(true);

  if (app) {
    RendererSchemeRegistrar registrar;
    app->OnRegisterCustomSchemes(&registrar);
  }
  RegisterMediaSource(extension, schemes);

  // Null if there is no app or the app supplies no handler.
  if (g_render_process->handler_) {
    g_render_process->handler_->OnWebKitInitialized();
  }
}

// static
RenderProcess* RenderProcess::Get() {
  return g_render_process;
}

RenderProcess::RenderProcess(WebKitWebExtension* extension,
                             CefRefPtr<CefApp> app)
    : extension_(extension), app_(app) {
  if (app_) {
    handler_ = app_->GetRenderProcessHandler();
  }
  // Must be connected before the first page exists, since a page created earlier would get no
  // browser object.
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), this);
  // Connected on the default script world only, so contexts of other worlds are not reported to
  // the handler.
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), this);
}

CefRefPtr<RenderBrowser> RenderProcess::GetBrowser(WebKitWebPage* page) {
  // Null for a page that was not announced by OnPageCreated or is already gone.
  auto it = browsers_.find(webkit_web_page_get_id(page));
  return it == browsers_.end() ? nullptr : it->second;
}

// static
void RenderProcess::OnPageCreated(WebKitWebExtension* extension,
                                  WebKitWebPage* page,
                                  gpointer self) {
  RenderProcess* process = static_cast<RenderProcess*>(self);
  CefRefPtr<RenderBrowser> browser = new RenderBrowser(page);
  // Stored before the handler is called, so that GetBrowser already finds the page during
  // OnBrowserCreated.
  process->browsers_[webkit_web_page_get_id(page)] = browser;
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnPageMessage),
                   self);
  g_object_set_data(G_OBJECT(page), "cefcompat-page-id",
                    GUINT_TO_POINTER(webkit_web_page_get_id(page)));
  // The map entry does not keep the page alive; this notification is what removes it.
  g_object_weak_ref(G_OBJECT(page), OnPageGone, self);
  if (process->handler_) {
    process->handler_->OnBrowserCreated(browser, nullptr);
  }
}

// static
void RenderProcess::OnPageGone(gpointer self, GObject* page) {
  RenderProcess* process = static_cast<RenderProcess*>(self);
  for (auto it = process->browsers_.begin(); it != process->browsers_.end();
       ++it) {
    // The page is being disposed of, so its address is compared and no WebKit function is called
    // on it to get the id.
    if (it->second->page() != reinterpret_cast<WebKitWebPage*>(page)) {
      continue;
    }
    // Keeps the browser alive past the erase, for the callbacks below. The loop does not go on
    // after the erase, which invalidates the iterator.
    CefRefPtr<RenderBrowser> browser = it->second;
    process->browsers_.erase(it);
    // Asks only for a frame object that already exists, because making one would need the page.
    CefRefPtr<CefFrame> main = browser->GetMainFrameIfKnown();
    if (process->handler_ && main) {
      CefRefPtr<CefV8Context> context =
          static_cast<RenderFrame*>(main.get())->context();
      if (context) {
        process->handler_->OnContextReleased(browser, main, context);
      }
    }
    // The order is context released, browser detached, browser destroyed. Detaching first means
    // the handler's last callback gets a browser that no longer points at the dying page.
    browser->Detach();
    if (process->handler_) {
      process->handler_->OnBrowserDestroyed(browser);
    }
    return;
  }
}

// static
gboolean RenderProcess::OnPageMessage(WebKitWebPage* page,
                                      WebKitUserMessage* message,
                                      gpointer self) {
  RenderProcess* process = static_cast<RenderProcess*>(self);
  const char* name = webkit_user_message_get_name(message);
  // Returning TRUE marks a message as handled. The names known here are claimed even if their
  // contents turn out to be unusable.
  if (g_strcmp0(name, kFindFrameName) == 0 ||
      g_strcmp0(name, kFrameLoadName) == 0) {
    HandleFrameMessage(process->GetBrowser(page), message);
    return TRUE;
  }
  if (g_strcmp0(name, kHistoryStateName) == 0) {
    CefRefPtr<RenderBrowser> browser = process->GetBrowser(page);
    GVariant* state = webkit_user_message_get_parameters(message);
    if (browser && state &&
        g_variant_is_of_type(state, G_VARIANT_TYPE("(bb)"))) {
      // The bb format stores gbooleans, so bool variables would be overwritten past their end.
      gboolean back = FALSE;
      gboolean forward = FALSE;
      g_variant_get(state, "(bb)", &back, &forward);
      browser->SetHistoryState(back, forward);
    }
    return TRUE;
  }
  if (g_strcmp0(name, kBodyAckName) == 0) {
    // Reached in order behind the body data sent before it.
    webkit_user_message_send_reply(
        message, webkit_user_message_new(kBodyAckName, nullptr));
    return TRUE;
  }
  if (g_strcmp0(name, kProcessMessageName) != 0) {
    // Not one of ours; WebKit may offer it to other handlers.
    return FALSE;
  }
  CefRefPtr<CefProcessMessage> msg = VariantToMessage(
      webkit_user_message_get_parameters(message), nullptr, nullptr);
  CefRefPtr<RenderBrowser> browser = process->GetBrowser(page);
  if (!msg || !browser || !process->handler_) {
    return TRUE;
  }
  // Messages arrive per page, so the page's main frame is given as the source.
  process->handler_->OnProcessMessageReceived(browser, browser->GetMainFrame(),
                                              PID_BROWSER, msg);
  return TRUE;
}

// static
void RenderProcess::OnWindowObjectCleared(WebKitScriptWorld* world,
                                          WebKitWebPage* page,
                                          WebKitFrame* frame,
                                          gpointer self) {
  RenderProcess* process = static_cast<RenderProcess*>(self);
  CefRefPtr<RenderBrowser> browser = process->GetBrowser(page);
  if (!browser) {
    return;
  }
  // Drops the old document's sub-frames before GetFrame below looks up or makes the object for
  // this frame.
  if (webkit_frame_is_main_frame(frame)) {
    browser->ForgetSubFrames();
  }
  CefRefPtr<RenderFrame> cef_frame = browser->GetFrame(frame);
  // WebKit has no release signal: a new window object in a frame releases
  // the frame's previous context.
  CefRefPtr<CefV8Context> previous = cef_frame->context();
  if (previous) {
    if (process->handler_) {
      // The handler hears of the release before the context is invalidated, while it can still use
      // it.
      process->handler_->OnContextReleased(browser, cef_frame, previous);
    }
    static_cast<V8ContextImpl*>(previous.get())->Invalidate();
    cef_frame->set_context(nullptr);
  }
  JSCContext* jsc = webkit_frame_get_js_context_for_script_world(frame, world);
  // The old context is already released at this point, so the frame is left without one.
  if (!jsc) {
    return;
  }
  if (webkit_frame_is_main_frame(frame) &&
      world == webkit_script_world_get_default()) {
    WatchWakeLocks(process->extension_, page, jsc);
  }
  if (world == webkit_script_world_get_default() &&
      !process->isolated_schemes_.empty()) {
    // A sub-frame is judged together with the URL of its page; for the main frame its own URL
    // serves as both. Either may be null, and then nothing is reported.
    const char* frame_uri = webkit_frame_get_uri(frame);
    const char* page_uri = webkit_frame_is_main_frame(frame)
                               ? frame_uri
                               : webkit_web_page_get_uri(page);
    if (frame_uri && page_uri &&
        IsIsolatedDocument(page_uri, frame_uri, process->isolated_schemes_)) {
      ReportCrossOriginIsolated(jsc);
    }
  }
  CefRefPtr<CefV8Context> context = new V8ContextImpl(jsc, browser, cef_frame);
  // The context object holds its own reference, so the one returned by WebKit is given back.
  g_object_unref(jsc);
  // Kept in the frame so that the next window object, or OnPageGone, can release it.
  cef_frame->set_context(context);
  if (process->handler_) {
    // No script is running here, so JavaScriptCore has no current context. Without this scope
    // CreateFunction would return null inside OnContextCreated.
    ScopedV8Context scope(context);
    process->handler_->OnContextCreated(browser, cef_frame, context);
  }
}

}  // namespace cefcompat
