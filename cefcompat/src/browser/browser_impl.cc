// Browsers: the web view's life, its frames and the CefBrowserHost calls.

#include "src/browser/browser_impl.h"

#include <map>
#include <string>

#include "include/cef_request_context.h"
#include "include/views/cef_window.h"
#include "include/wrapper/cef_helpers.h"
#include "src/browser/browser_globals.h"
#include "src/browser/screen_saver_hold.h"
#include "src/browser/web_features.h"
#include "src/browser/x_window.h"

namespace cefcompat {

namespace {

// Open browsers by their web view, for WebKit callbacks that know only the
// view. Not owned: a browser enters when made and leaves when it closes or
// goes. UI thread.
std::map<WebKitWebView*, BrowserImpl*>& ViewMap() {
  // Built on first use and shared by the constructor, the destructor, FromWebView and Destroy. The
  // values are raw pointers, so an entry must be gone before its browser is freed.
  static std::map<WebKitWebView*, BrowserImpl*> map;
  return map;
}

}  // namespace

// Settings and policies are prepared first and handed over as construction properties, so the view
// has them from the start. The switches in Globals are read once here; a later change does not
// reach a browser already made.
BrowserImpl::BrowserImpl(CefRefPtr<CefClient> client,
                         WebKitWebView* related,
                         bool is_popup,
                         cef_runtime_style_t runtime_style)
    : client_(client), is_popup_(is_popup), runtime_style_(runtime_style) {
  BrowserGlobals& g = Globals();
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, g.developer_extras);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  EnableChromiumWebFeatures(settings);
  // With kEngineDefault the setting is left untouched and WebKit decides. kNever turns
  // acceleration off, and any other value forces it on.
  if (g.gpu_policy != GpuPolicy::kEngineDefault) {
    webkit_settings_set_hardware_acceleration_policy(
        settings, g.gpu_policy == GpuPolicy::kNever
                      ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                      : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  }
  if (g.autoplay_allowed) {
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  }
  // Autoplay is decided in two places: the gesture setting above and this policy for the site.
  // Without the autoplay switch, the policy still lets media start by itself as long as it is
  // silent.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies(
      "autoplay",
      g.autoplay_allowed ? WEBKIT_AUTOPLAY_ALLOW
                         : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND,
      nullptr);
  GObject* object;
  // A related view takes its context from the opener's view and shares its web process, so no
  // context is passed. Every other browser uses the one global context, which GetWebContext makes
  // if needed.
  if (related) {
    object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view",
                                   related, "settings", settings,
                                   "website-policies", policies, nullptr));
  } else {
    object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                   GetWebContext(), "settings", settings,
                                   "website-policies", policies, nullptr));
  }
  // The view took its own references to both objects, so the ones from their creation are dropped
  // here.
  g_object_unref(settings);
  g_object_unref(policies);
  // A new GTK widget starts with a floating reference. Sinking it makes that reference the
  // browser's own, so the view survives being removed from its container.
  web_view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(object));
  ViewMap()[web_view_] = this;
  // The identifier "main" is the one GetFrameByIdentifier and GetFrameIdentifiers use for this
  // frame, which is not kept in sub_frames_.
  main_frame_ = new FrameImpl(this, web_view_, true, "main");
  // The signals carry a plain pointer to this browser and hold no reference, which is why the
  // destructor must disconnect them.
  g_signal_connect(web_view_, "notify::title", G_CALLBACK(OnTitle), this);
  g_signal_connect(web_view_, "close", G_CALLBACK(OnClose), this);
}

BrowserImpl::~BrowserImpl() {
  auto& map = ViewMap();
  auto it = map.find(web_view_);
  // Destroy normally removed the entry already; this covers a browser released without it. The
  // owner is compared so that only this browser's own entry goes.
  if (it != map.end() && it->second == this) {
    map.erase(it);
  }
  // Every role's handlers were connected with this browser as their data.
  g_signal_handlers_disconnect_by_data(web_view_, this);
  // This comes after the disconnect, since a container may still hold the view and keep it alive,
  // and its signals must not reach a freed browser.
  g_object_unref(web_view_);
}

// static
CefRefPtr<BrowserImpl> BrowserImpl::FromWebView(WebKitWebView* view) {
  auto& map = ViewMap();
  auto it = map.find(view);
  // The raw pointer becomes a counted reference for the caller. A closed browser is not found,
  // even while its web view still exists.
  return it == map.end() ? nullptr : it->second;
}

void BrowserImpl::AttachView(CefBrowserView* view,
                             CefBrowserViewDelegate* delegate) {
  browser_view_ = view;
  view_delegate_ = delegate;
}

void BrowserImpl::DetachView(CefBrowserView* view) {
  // Only the view now attached can clear the pointers. A late detach by an earlier view leaves a
  // newer one in place.
  if (browser_view_ == view) {
    browser_view_ = nullptr;
    view_delegate_ = nullptr;
  }
}

void BrowserImpl::NotifyCreated() {
  CefRefPtr<CefLifeSpanHandler> handler =
      client_ ? client_->GetLifeSpanHandler() : nullptr;
  if (handler) {
    handler->OnAfterCreated(this);
  }
}

void BrowserImpl::Destroy() {
  if (closed_) {
    return;
  }
  // The client and the delegate may drop their last references in the callbacks below, so this one
  // keeps the browser alive to the end of the method.
  CefRefPtr<BrowserImpl> keep(this);
  SetWakeLocks(0);
  hang_monitor_.reset();
  webkit_web_view_stop_loading(web_view_);
  // The client is told before closed_ is set, so IsValid and GetMainFrame still answer as usual
  // inside OnBeforeClose.
  CefRefPtr<CefLifeSpanHandler> handler =
      client_ ? client_->GetLifeSpanHandler() : nullptr;
  if (handler) {
    handler->OnBeforeClose(this);
  }
  closed_ = true;
  main_frame_->Detach();
  // Frames are counted objects that the client may hold on to, so each is detached before the map
  // lets it go.
  for (auto& f : sub_frames_) {
    f.second->Detach();
  }
  sub_frames_.clear();
  if (browser_view_ && view_delegate_) {
    // Local references keep the view and its delegate alive through the call, even if DetachView
    // clears the members meanwhile.
    CefRefPtr<CefBrowserView> view(browser_view_);
    CefRefPtr<CefBrowserViewDelegate> delegate(view_delegate_);
    delegate->OnBrowserDestroyed(view, this);
  }
  auto& map = ViewMap();
  map.erase(web_view_);
}

// Takes the new total, not a change, and passes on the difference. With 2 locks held, a count of 3
// passes +1, and a following 0 passes -3, so this browser's share ends at zero.
void BrowserImpl::SetWakeLocks(int count) {
  if (count < 0) {
    count = 0;
  }
  HoldScreenSaver(count - wake_locks_);
  wake_locks_ = count;
}

void BrowserImpl::LoadMainFrame(const std::string& url) {
  if (!closed_) {
    webkit_web_view_load_uri(web_view_, url.c_str());
  }
}

// static
void BrowserImpl::OnTitle(WebKitWebView* view,
                          GParamSpec*,
                          BrowserImpl* browser) {
  CefRefPtr<CefDisplayHandler> handler =
      browser->client_ ? browser->client_->GetDisplayHandler() : nullptr;
  // Signals stay connected until the destructor, so a title change can still arrive after Destroy.
  if (!handler || browser->closed_) {
    return;
  }
  const gchar* title = webkit_web_view_get_title(view);
  handler->OnTitleChange(browser, std::string(title ? title : ""));
}

// static
void BrowserImpl::OnClose(WebKitWebView* view, BrowserImpl* browser) {
  // Closing may release the last other reference while the signal is still being handled.
  CefRefPtr<BrowserImpl> keep(browser);
  browser->OnPageClosed();
}

void BrowserImpl::OnPageClosed() {
  if (closed_) {
    return;
  }
  // Set before DoClose and before the window is closed: a window that asks TryCloseBrowser while
  // closing then gets true, and the page is not asked a second time.
  close_allowed_ = true;
  CefRefPtr<CefLifeSpanHandler> handler =
      client_ ? client_->GetLifeSpanHandler() : nullptr;
  if (handler && handler->DoClose(this)) {
    // The client takes care of closing the window.
    return;
  }
  CefRefPtr<CefWindow> window =
      browser_view_ ? browser_view_->GetWindow() : nullptr;
  if (window) {
    // Destroy is not called on this path. Only a browser without a window is ended directly.
    window->Close();
  } else {
    Destroy();
  }
}

CefRefPtr<FrameImpl> BrowserImpl::SubFrame(const std::string& id) {
  // Indexing adds an empty slot for an unknown id, and the reference lets the new frame be stored
  // straight into it. Later calls with the same id return the same object.
  CefRefPtr<FrameImpl>& frame = sub_frames_[id];
  if (!frame) {
    frame = new FrameImpl(this, web_view_, false, id);
  }
  return frame;
}

bool BrowserImpl::IsValid() {
  return !closed_;
}

CefRefPtr<CefBrowserHost> BrowserImpl::GetHost() {
  return this;
}

bool BrowserImpl::CanGoBack() {
  return webkit_web_view_can_go_back(web_view_);
}

void BrowserImpl::GoBack() {
  webkit_web_view_go_back(web_view_);
}

bool BrowserImpl::CanGoForward() {
  return webkit_web_view_can_go_forward(web_view_);
}

void BrowserImpl::GoForward() {
  webkit_web_view_go_forward(web_view_);
}

bool BrowserImpl::IsLoading() {
  return webkit_web_view_is_loading(web_view_);
}

void BrowserImpl::Reload() {
  webkit_web_view_reload(web_view_);
}

void BrowserImpl::ReloadIgnoreCache() {
  webkit_web_view_reload_bypass_cache(web_view_);
}

void BrowserImpl::StopLoad() {
  webkit_web_view_stop_loading(web_view_);
}

int BrowserImpl::GetIdentifier() {
  return static_cast<int>(webkit_web_view_get_page_id(web_view_));
}

bool BrowserImpl::IsSame(CefRefPtr<CefBrowser> that) {
  // Both sides are compared as CefBrowserHost pointers, because the two base classes of one object
  // may lie at different addresses. A null browser is never the same.
  return that && that->GetHost().get() == static_cast<CefBrowserHost*>(this);
}

bool BrowserImpl::IsPopup() {
  return is_popup_;
}

bool BrowserImpl::HasDocument() {
  return webkit_web_view_get_uri(web_view_) != nullptr;
}

CefRefPtr<CefFrame> BrowserImpl::GetMainFrame() {
  return closed_ ? nullptr : main_frame_;
}

CefRefPtr<CefFrame> BrowserImpl::GetFocusedFrame() {
  // WebKit does not tell the UI process which frame has the focus.
  NOTIMPLEMENTED();
  return GetMainFrame();
}

CefRefPtr<CefFrame> BrowserImpl::GetFrameByIdentifier(
    const CefString& identifier) {
  std::string id = identifier;
  if (id == "main") {
    return GetMainFrame();
  }
  // Uses find rather than indexing, so asking for an unknown id adds no frame, unlike SubFrame.
  auto it = sub_frames_.find(id);
  return it == sub_frames_.end() ? nullptr : it->second;
}

CefRefPtr<CefFrame> BrowserImpl::GetFrameByName(const CefString& name) {
  // The main frame goes by the empty name, as GetFrameNames reports it.
  if (name.empty()) {
    return GetMainFrame();
  }
  // Sub-frames are known by identifier only, not by name.
  NOTIMPLEMENTED();
  return nullptr;
}

size_t BrowserImpl::GetFrameCount() {
  // The main frame is counted apart from the map: three known iframes give 4, matching the list
  // from GetFrameIdentifiers.
  return 1 + sub_frames_.size();
}

void BrowserImpl::GetFrameIdentifiers(std::vector<CefString>& identifiers) {
  identifiers.clear();
  identifiers.push_back(CefString("main"));
  for (auto& f : sub_frames_) {
    identifiers.push_back(f.first);
  }
}

void BrowserImpl::GetFrameNames(std::vector<CefString>& names) {
  names.clear();
  names.push_back(CefString());
  if (!sub_frames_.empty()) {
    NOTIMPLEMENTED();  // sub-frame names are not known
  }
}

CefRefPtr<CefBrowser> BrowserImpl::GetBrowser() {
  return this;
}

void BrowserImpl::CloseBrowser(bool force_close) {
  if (closed_) {
    return;
  }
  if (force_close) {
    // Forcing skips the page's unload handlers, but the client's DoClose is still asked and can
    // take over the closing.
    OnPageClosed();
  } else {
    // The page's unload handlers run first; the view's close signal
    // follows if the page agrees.
    webkit_web_view_try_close(web_view_);
  }
}

// Closing a window takes two rounds. The first call asks the page and returns false; if the page
// agrees, OnPageClosed sets close_allowed_ and closes the window again, and the next call returns
// true.
bool BrowserImpl::TryCloseBrowser() {
  CEF_REQUIRE_UI_THREAD();
  if (closed_ || close_allowed_) {
    return true;
  }
  webkit_web_view_try_close(web_view_);
  return false;
}

bool BrowserImpl::IsReadyToBeClosed() {
  CEF_REQUIRE_UI_THREAD();
  // Gives the same answer as TryCloseBrowser but never asks the page.
  return closed_ || close_allowed_;
}

void BrowserImpl::SetFocus(bool focus) {
  GtkWidget* widget = GTK_WIDGET(web_view_);
  if (focus) {
    gtk_widget_grab_focus(widget);
    return;
  }
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  // Focus is cleared only if the web view has it, so another widget keeps its own. For a view
  // outside any window, GTK returns the topmost ancestor, which need not be a window, hence the
  // type check.
  if (gtk_widget_has_focus(widget) && GTK_IS_WINDOW(toplevel)) {
    gtk_window_set_focus(GTK_WINDOW(toplevel), nullptr);
  }
}

CefWindowHandle BrowserImpl::GetWindowHandle() {
  CEF_REQUIRE_UI_THREAD();
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(web_view_));
  if (!toplevel || !gtk_widget_is_toplevel(toplevel)) {
    return 0;
  }
  return XWindowOf(toplevel);
}

CefWindowHandle BrowserImpl::GetOpenerWindowHandle() {
  // Every browser here sits in a browser view, for which CEF answers none.
  return 0;
}

int BrowserImpl::GetOpenerIdentifier() {
  return opener_id_;
}

bool BrowserImpl::HasView() {
  return browser_view_ != nullptr;
}

CefRefPtr<CefClient> BrowserImpl::GetClient() {
  return client_;
}

CefRefPtr<CefRequestContext> BrowserImpl::GetRequestContext() {
  return CefRequestContext::GetGlobalContext();
}

double BrowserImpl::GetZoomLevel() {
  CEF_REQUIRE_UI_THREAD();
  return webkit_web_view_get_zoom_level(web_view_);
}

void BrowserImpl::SetZoomLevel(double zoomLevel) {
  webkit_web_view_set_zoom_level(web_view_, zoomLevel);
}

void BrowserImpl::SetAudioMuted(bool mute) {
  webkit_web_view_set_is_muted(web_view_, mute);
}

bool BrowserImpl::IsAudioMuted() {
  CEF_REQUIRE_UI_THREAD();
  return webkit_web_view_get_is_muted(web_view_);
}

bool BrowserImpl::IsFullscreen() {
  CEF_REQUIRE_UI_THREAD();
  return element_fullscreen_;
}

void BrowserImpl::ExitFullscreen(bool will_cause_resize) {
  // The flag is not cleared here; it changes only through SetElementFullscreen.
  if (!element_fullscreen_ || closed_) {
    return;
  }
  // WebKit has no call for it: the page's own, from a world of ours (the
  // document is shared), and leave-fullscreen follows.
  webkit_web_view_evaluate_javascript(
      web_view_, "if (document.fullscreenElement) document.exitFullscreen();",
      -1, "cefcompat", nullptr, nullptr, nullptr, nullptr);
}

void BrowserImpl::SetElementFullscreen(bool fullscreen,
                                       bool window_was_fullscreen) {
  element_fullscreen_ = fullscreen;
  window_fullscreen_before_ = window_was_fullscreen;
}

void BrowserImpl::StartHangMonitor() {
  // Each call looks the browser up by its view: none once it has closed.
  WebKitWebView* view = web_view_;
  // The callbacks capture the view, not a reference to the browser: the browser owns the monitor,
  // and a counted reference back would keep both alive forever. A browser without a client also
  // counts as none.
  auto open_browser = [view]() -> CefRefPtr<CefBrowser> {
    CefRefPtr<BrowserImpl> browser = FromWebView(view);
    return browser && !browser->closed() && browser->client() ? browser
                                                              : nullptr;
  };
  auto end_as_hung = [view] {
    CefRefPtr<BrowserImpl> browser = FromWebView(view);
    if (browser && !browser->closed()) {
      // The mark is set before the process is ended, so it is already there when that end is
      // reported.
      browser->set_ended_as_hung(true);
      webkit_web_view_terminate_web_process(view);
    }
  };
  hang_monitor_ =
      std::make_unique<HangMonitor>(view, open_browser, end_as_hung);
}

bool BrowserImpl::TakeEndedAsHung() {
  // Reading clears the mark, so a later end of the web process is not taken for a hang as well.
  bool hung = ended_as_hung_;
  ended_as_hung_ = false;
  return hung;
}

cef_runtime_style_t BrowserImpl::GetRuntimeStyle() {
  return runtime_style_;
}

}  // namespace cefcompat
