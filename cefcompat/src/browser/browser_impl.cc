// Browsers: WebKit web view signals mapped onto the client's handlers.

#include "src/browser/browser_impl.h"

#include <gdk/gdkx.h>

#include <map>
#include <memory>
#include <string>

#include "include/cef_request_context.h"
#include "include/views/cef_browser_view.h"
#include "src/browser/browser_globals.h"
#include "src/browser/load_error.h"
#include "src/browser/permission_bridge.h"
#include "src/browser/request_impl.h"
#include "src/browser/screen_saver_hold.h"
#include "src/browser/views_impl.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

std::map<WebKitWebView*, BrowserImpl*>& ViewMap() {
  static std::map<WebKitWebView*, BrowserImpl*> map;
  return map;
}

int g_next_popup_id = 1;

class RequestContextImpl : public CefRequestContext {
 public:
  bool IsSame(CefRefPtr<CefRequestContext> other) override {
    return other.get() == this;
  }
  bool IsGlobal() override { return true; }
  CefString GetCachePath() override { return CefString(); }

 private:
  IMPLEMENT_REFCOUNTING(RequestContextImpl);
};

// Chromium's dispositions for a navigation that opens a new window.
cef_window_open_disposition_t DispositionFor(WebKitNavigationAction* action) {
  guint modifiers = webkit_navigation_action_get_modifiers(action);
  guint button = webkit_navigation_action_get_mouse_button(action);
  if (modifiers & GDK_SHIFT_MASK) {
    return CEF_WOD_NEW_WINDOW;
  }
  if (button == 2 || (modifiers & GDK_CONTROL_MASK)) {
    return CEF_WOD_NEW_BACKGROUND_TAB;
  }
  return CEF_WOD_NEW_FOREGROUND_TAB;
}

}  // namespace

// Signal handlers of a browser's web view.
class BrowserSignals {
 public:
  static void Connect(BrowserImpl* b) {
    WebKitWebView* v = b->web_view_;
    g_signal_connect(v, "notify::title", G_CALLBACK(OnTitle), b);
    g_signal_connect(v, "load-changed", G_CALLBACK(OnLoadChanged), b);
    g_signal_connect(v, "notify::uri", G_CALLBACK(OnUri), b);
    g_signal_connect(v, "load-failed", G_CALLBACK(OnLoadFailed), b);
    g_signal_connect(v, "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed),
                     b);
    g_signal_connect(v, "decide-policy", G_CALLBACK(OnDecidePolicy), b);
    g_signal_connect(v, "create", G_CALLBACK(OnCreate), b);
    g_signal_connect(v, "close", G_CALLBACK(OnClose), b);
    g_signal_connect(v, "permission-request", G_CALLBACK(OnPermission), b);
    g_signal_connect(v, "query-permission-state", G_CALLBACK(OnQueryPermission),
                     b);
    g_signal_connect(v, "user-message-received", G_CALLBACK(OnMessage), b);
    g_signal_connect(v, "web-process-terminated",
                     G_CALLBACK(OnProcessTerminated), b);
    g_signal_connect(v, "resource-load-started", G_CALLBACK(OnResourceStarted),
                     b);
  }

  // Sub-frame load errors: WebKit reports only the main frame's, so every
  // failed resource is checked against the iframes of the page.
  static void OnResourceStarted(WebKitWebView* view,
                                WebKitWebResource* resource,
                                WebKitURIRequest* request,
                                BrowserImpl* b) {
    if (resource == webkit_web_view_get_main_resource(view)) {
      // The main frame's document: its URL is known here first.
      CefRefPtr<BrowserImpl> keep(b);
      MaybeCheckNavigation(b, webkit_uri_request_get_uri(request));
      g_signal_connect_object(
          resource, "sent-request",
          G_CALLBACK(+[](WebKitWebResource*, WebKitURIRequest* next,
                         WebKitURIResponse* redirected, WebKitWebView* v) {
            CefRefPtr<BrowserImpl> browser = BrowserImpl::FromWebView(v);
            if (browser && redirected) {
              browser->redirected_ = true;
              MaybeCheckNavigation(browser.get(),
                                   webkit_uri_request_get_uri(next));
            }
          }),
          view, static_cast<GConnectFlags>(0));
    }
    g_signal_connect_object(resource, "failed", G_CALLBACK(OnResourceFailed),
                            view, static_cast<GConnectFlags>(0));
  }

  struct FrameQuery {
    CefRefPtr<BrowserImpl> browser;
    std::string url;
    cef_errorcode_t code;
  };

  static void OnResourceFailed(WebKitWebResource* resource,
                               GError* error,
                               WebKitWebView* view) {
    CefRefPtr<BrowserImpl> b = BrowserImpl::FromWebView(view);
    cef_errorcode_t code = ErrorCodeFor(error);
    const gchar* uri = webkit_web_resource_get_uri(resource);
    const gchar* main_uri = webkit_web_view_get_uri(view);
    if (!b || b->closed_ || code == ERR_ABORTED || !uri ||
        g_strcmp0(uri, main_uri) == 0) {
      return;
    }
    FrameQuery* query = new FrameQuery{b, uri, code};
    webkit_web_view_send_message_to_page(
        view,
        webkit_user_message_new(kFindFrameName, g_variant_new("(s)", uri)),
        nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<FrameQuery> q(static_cast<FrameQuery*>(data));
          WebKitUserMessage* reply =
              webkit_web_view_send_message_to_page_finish(
                  WEBKIT_WEB_VIEW(source), result, nullptr);
          if (!reply) {
            return;
          }
          GVariant* params = webkit_user_message_get_parameters(reply);
          gboolean found = FALSE;
          if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) {
            g_variant_get(params, "(b)", &found);
          }
          g_object_unref(reply);
          BrowserImpl* b = q->browser.get();
          CefRefPtr<CefLoadHandler> load =
              b->client_ ? b->client_->GetLoadHandler() : nullptr;
          if (found && load && !b->closed_) {
            load->OnLoadError(b, b->SubFrame("url:" + q->url), q->code,
                              std::string(ErrorName(q->code)), q->url);
          }
        },
        query);
  }

  static void Disconnect(BrowserImpl* b) {
    g_signal_handlers_disconnect_by_data(b->web_view_, b);
  }

  static void OnTitle(WebKitWebView* view, GParamSpec*, BrowserImpl* b) {
    CefRefPtr<CefDisplayHandler> handler =
        b->client_ ? b->client_->GetDisplayHandler() : nullptr;
    if (!handler || b->closed_) {
      return;
    }
    const gchar* title = webkit_web_view_get_title(view);
    handler->OnTitleChange(b, std::string(title ? title : ""));
  }

  // Asks the request handler about a main-frame navigation; true cancels.
  static bool CheckNavigation(BrowserImpl* b,
                              const std::string& url,
                              bool is_redirect) {
    CefRefPtr<CefRequestHandler> handler =
        b->client_ ? b->client_->GetRequestHandler() : nullptr;
    if (!handler || b->closed_) {
      return false;
    }
    CefRefPtr<RequestImpl> request = new RequestImpl();
    request->SetURL(url);
    request->set_resource_type(RT_MAIN_FRAME);
    request->set_read_only(true);
    return handler->OnBeforeBrowse(b, b->main_frame_, request,
                                   b->last_user_gesture_, is_redirect);
  }

  // WebKit tells main-frame loads apart only by its load events, and its
  // URI shows the load's target only once the load has started: the rule is
  // checked for each new URI while the main frame's load is provisional.
  static void MaybeCheckNavigation(BrowserImpl* b,
                                   const char* target = nullptr) {
    if (!b->provisional_) {
      return;
    }
    const gchar* uri = target ? target : webkit_web_view_get_uri(b->web_view_);
    std::string url = uri ? uri : "";
    if (url.empty() || url == b->checked_uri_ ||
        (url == b->committed_uri_ && !b->redirected_)) {
      return;
    }
    b->checked_uri_ = url;
    if (CheckNavigation(b, url, b->redirected_)) {
      b->provisional_ = false;
      webkit_web_view_stop_loading(b->web_view_);
    }
  }

  static void OnUri(WebKitWebView* view, GParamSpec*, BrowserImpl* b) {
    CefRefPtr<BrowserImpl> keep(b);
    MaybeCheckNavigation(b);
  }

  static void OnLoadChanged(WebKitWebView* view,
                            WebKitLoadEvent event,
                            BrowserImpl* b) {
    CefRefPtr<BrowserImpl> keep(b);
    CefRefPtr<CefLoadHandler> load =
        b->client_ ? b->client_->GetLoadHandler() : nullptr;
    switch (event) {
      case WEBKIT_LOAD_STARTED:
        b->provisional_ = true;
        b->redirected_ = false;
        b->checked_uri_.clear();
        MaybeCheckNavigation(b);
        if (b->provisional_ && load) {
          load->OnLoadingStateChange(b, true, webkit_web_view_can_go_back(view),
                                     webkit_web_view_can_go_forward(view));
        }
        break;
      case WEBKIT_LOAD_REDIRECTED:
        b->redirected_ = true;
        MaybeCheckNavigation(b);
        break;
      case WEBKIT_LOAD_COMMITTED: {
        b->provisional_ = false;
        // The previous document's wake locks went with it.
        b->SetWakeLocks(0);
        const gchar* uri = webkit_web_view_get_uri(view);
        b->committed_uri_ = uri ? uri : "";
        if (load) {
          load->OnLoadStart(b, b->main_frame_, TT_EXPLICIT);
        }
        break;
      }
      case WEBKIT_LOAD_FINISHED:
        b->provisional_ = false;
        if (load) {
          load->OnLoadEnd(b, b->main_frame_, 200);
          load->OnLoadingStateChange(b, false,
                                     webkit_web_view_can_go_back(view),
                                     webkit_web_view_can_go_forward(view));
        }
        b->last_user_gesture_ = false;
        break;
    }
  }

  static gboolean ReportLoadError(BrowserImpl* b,
                                  const gchar* uri,
                                  cef_errorcode_t code) {
    CefRefPtr<BrowserImpl> keep(b);
    CefRefPtr<CefLoadHandler> load =
        b->client_ ? b->client_->GetLoadHandler() : nullptr;
    if (!load || b->closed_) {
      return FALSE;
    }
    load->OnLoadError(b, b->main_frame_, code, std::string(ErrorName(code)),
                      std::string(uri ? uri : ""));
    return TRUE;
  }

  static gboolean OnLoadFailed(WebKitWebView* view,
                               WebKitLoadEvent,
                               const gchar* uri,
                               GError* error,
                               BrowserImpl* b) {
    return ReportLoadError(b, uri, ErrorCodeFor(error));
  }

  static gboolean OnTlsFailed(WebKitWebView* view,
                              const gchar* uri,
                              GTlsCertificate*,
                              GTlsCertificateFlags flags,
                              BrowserImpl* b) {
    cef_errorcode_t code = ERR_CERT_INVALID;
    if (flags & G_TLS_CERTIFICATE_UNKNOWN_CA) {
      code = ERR_CERT_AUTHORITY_INVALID;
    } else if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) {
      code = ERR_CERT_COMMON_NAME_INVALID;
    } else if (flags &
               (G_TLS_CERTIFICATE_EXPIRED | G_TLS_CERTIFICATE_NOT_ACTIVATED)) {
      code = ERR_CERT_DATE_INVALID;
    }
    return ReportLoadError(b, uri, code);
  }

  // Offers a popup to the life-span handler; true means it is cancelled.
  static bool AskBeforePopup(BrowserImpl* b,
                             WebKitNavigationAction* action,
                             const std::string& frame_name) {
    CefRefPtr<CefLifeSpanHandler> handler =
        b->client_ ? b->client_->GetLifeSpanHandler() : nullptr;
    b->popup_client_ = b->client_;
    if (!handler) {
      return false;
    }
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : "";
    CefPopupFeatures features;
    CefWindowInfo window_info;
    CefBrowserSettings settings;
    CefRefPtr<CefDictionaryValue> extra_info;
    CefRefPtr<CefClient> client = b->client_;
    bool no_javascript_access = false;
    bool cancel = handler->OnBeforePopup(
        b, b->main_frame_, g_next_popup_id++, std::string(uri ? uri : ""),
        frame_name, DispositionFor(action),
        webkit_navigation_action_is_user_gesture(action), features, window_info,
        client, settings, extra_info, &no_javascript_access);
    b->popup_client_ = client;
    return cancel;
  }

  static gboolean OnDecidePolicy(WebKitWebView* view,
                                 WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type,
                                 BrowserImpl* b) {
    CefRefPtr<BrowserImpl> keep(b);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(
              WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      b->last_user_gesture_ = webkit_navigation_action_is_user_gesture(action);
      // A middle, ctrl or shift click on a link opens a new tab or window
      // in Chromium, whatever the link's target: a popup, not a navigation.
      if (webkit_navigation_action_get_navigation_type(action) ==
              WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
          DispositionFor(action) != CEF_WOD_NEW_FOREGROUND_TAB) {
        webkit_policy_decision_ignore(decision);
        if (!AskBeforePopup(b, action, "")) {
          WebKitURIRequest* request =
              webkit_navigation_action_get_request(action);
          OpenPopup(b, nullptr, webkit_uri_request_get_uri(request));
        }
        return TRUE;
      }
      return FALSE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(
              WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const gchar* name = webkit_navigation_action_get_frame_name(action);
      if (AskBeforePopup(b, action, name ? name : "")) {
        webkit_policy_decision_ignore(decision);
      } else {
        b->popup_approved_ = true;
        webkit_policy_decision_use(decision);
      }
      return TRUE;
    }
    return FALSE;
  }

  // Makes a popup browser with its browser view. With |related| (a view
  // that WebKit asked for) its window comes once WebKit shows it; otherwise
  // at once, loading |url|.
  static CefRefPtr<BrowserImpl> OpenPopup(BrowserImpl* b,
                                          WebKitWebView* related,
                                          const char* url) {
    CefRefPtr<CefBrowserViewDelegate> opener_delegate =
        b->browser_view_ ? b->browser_view_->delegate() : nullptr;
    CefRefPtr<BrowserImpl> popup = new BrowserImpl(
        b->popup_client_ ? b->popup_client_ : b->client_,
        related ? related : b->web_view_, true, b->runtime_style_);
    popup->opener_id_ = b->GetIdentifier();
    b->popup_client_ = nullptr;
    CefRefPtr<CefBrowserViewDelegate> popup_delegate;
    if (opener_delegate) {
      popup_delegate = opener_delegate->GetDelegateForPopupBrowserView(
          b->browser_view_, CefBrowserSettings(), popup->client_, false);
    }
    CefRefPtr<BrowserViewImpl> popup_view =
        new BrowserViewImpl(popup, popup_delegate);
    popup->NotifyCreated();
    struct Pending {
      CefRefPtr<BrowserImpl> opener;
      CefRefPtr<BrowserViewImpl> popup_view;
      CefRefPtr<CefBrowserViewDelegate> opener_delegate;

      // Shows the popup once: through the opener's delegate, or in a window
      // of its own when the delegate does not take it.
      void Show() {
        if (!popup_view) {
          return;
        }
        CefRefPtr<BrowserViewImpl> view = popup_view;
        popup_view = nullptr;
        bool handled = false;
        if (opener_delegate && opener->browser_view()) {
          handled = opener_delegate->OnPopupBrowserViewCreated(
              opener->browser_view(), view, false);
        }
        if (!handled) {
          CreateDefaultPopupWindow(view);
        }
      }
    };
    Pending* pending = new Pending{b, popup_view, opener_delegate};
    if (!related) {
      pending->Show();
      delete pending;
      if (url) {
        popup->LoadMainFrame(url);
      }
      return popup;
    }
    // WebKit has the popup's features only when it is ready to show.
    g_signal_connect_data(
        popup->web_view_, "ready-to-show",
        G_CALLBACK(+[](WebKitWebView*, gpointer data) {
          static_cast<Pending*>(data)->Show();
        }),
        pending,
        +[](gpointer data, GClosure*) { delete static_cast<Pending*>(data); },
        static_cast<GConnectFlags>(0));
    return popup;
  }

  static GtkWidget* OnCreate(WebKitWebView* view,
                             WebKitNavigationAction* action,
                             BrowserImpl* b) {
    CefRefPtr<BrowserImpl> keep(b);
    if (!b->popup_approved_ && AskBeforePopup(b, action, "")) {
      return nullptr;
    }
    b->popup_approved_ = false;
    CefRefPtr<BrowserImpl> popup = OpenPopup(b, view, nullptr);
    return GTK_WIDGET(popup->web_view_);
  }

  static void OnClose(WebKitWebView* view, BrowserImpl* b) {
    CefRefPtr<BrowserImpl> keep(b);
    b->OnPageClosed();
  }

  static gboolean OnPermission(WebKitWebView* view,
                               WebKitPermissionRequest* request,
                               BrowserImpl* b) {
    return HandlePermissionRequest(b, request);
  }

  // Chromium grants the screen wake lock without asking; WebKit asks here
  // first and refuses the lock unless it is granted.
  static gboolean OnQueryPermission(WebKitWebView* view,
                                    WebKitPermissionStateQuery* query,
                                    BrowserImpl* b) {
    if (g_strcmp0(webkit_permission_state_query_get_name(query),
                  "screen-wake-lock") != 0) {
      return FALSE;
    }
    webkit_permission_state_query_finish(query,
                                         WEBKIT_PERMISSION_STATE_GRANTED);
    return TRUE;
  }

  static gboolean OnMessage(WebKitWebView* view,
                            WebKitUserMessage* message,
                            BrowserImpl* b) {
    if (g_strcmp0(webkit_user_message_get_name(message), kWakeLockName) == 0) {
      GVariant* params = webkit_user_message_get_parameters(message);
      if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) {
        gboolean held = FALSE;
        g_variant_get(params, "(b)", &held);
        b->SetWakeLocks(b->wake_locks_ + (held ? 1 : -1));
      }
      return TRUE;
    }
    if (g_strcmp0(webkit_user_message_get_name(message), kProcessMessageName) !=
        0) {
      return FALSE;
    }
    CefRefPtr<BrowserImpl> keep(b);
    bool main_frame = true;
    std::string frame_id;
    CefRefPtr<CefProcessMessage> msg = VariantToMessage(
        webkit_user_message_get_parameters(message), &main_frame, &frame_id);
    if (!msg || !b->client_ || b->closed_) {
      return TRUE;
    }
    CefRefPtr<CefFrame> frame =
        main_frame ? CefRefPtr<CefFrame>(b->main_frame_)
                   : CefRefPtr<CefFrame>(b->SubFrame(frame_id));
    b->client_->OnProcessMessageReceived(b, frame, PID_RENDERER, msg);
    return TRUE;
  }

  // WebKit tells the reason only; the exit status of the process stays
  // unknown, so |error_code| is 0.
  static void OnProcessTerminated(WebKitWebView* view,
                                  WebKitWebProcessTerminationReason reason,
                                  BrowserImpl* b) {
    CefRefPtr<BrowserImpl> keep(b);
    cef_termination_status_t status = TS_PROCESS_CRASHED;
    const char* text = "crashed";
    if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
      status = TS_PROCESS_OOM;
      text = "exceeded the memory limit";
    } else if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
      status = TS_PROCESS_WAS_KILLED;
      text = "terminated";
    }
    b->provisional_ = false;
    b->SetWakeLocks(0);
    CefRefPtr<CefRequestHandler> handler =
        b->client_ ? b->client_->GetRequestHandler() : nullptr;
    if (handler && !b->closed_) {
      handler->OnRenderProcessTerminated(b, status, 0, std::string(text));
    }
  }
};

FrameImpl::FrameImpl(BrowserImpl* browser, bool is_main, const std::string& id)
    : browser_(browser), is_main_(is_main), id_(id) {}

bool FrameImpl::IsValid() {
  return browser_ && !browser_->closed();
}

void FrameImpl::LoadURL(const CefString& url) {
  if (!IsValid()) {
    return;
  }
  if (is_main_) {
    browser_->LoadMainFrame(url);
    return;
  }
  // Sub-frames are navigated from the web process.
  std::string target = url;
  webkit_web_view_send_message_to_page(
      browser_->web_view(),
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
  webkit_web_view_evaluate_javascript(browser_->web_view(), text.c_str(),
                                      static_cast<gssize>(text.size()), nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
}

bool FrameImpl::IsMain() {
  return is_main_;
}

bool FrameImpl::IsFocused() {
  return is_main_;
}

CefString FrameImpl::GetName() {
  return CefString();
}

CefString FrameImpl::GetIdentifier() {
  return id_;
}

CefRefPtr<CefFrame> FrameImpl::GetParent() {
  if (is_main_ || !browser_) {
    return nullptr;
  }
  return browser_->GetMainFrame();
}

CefString FrameImpl::GetURL() {
  if (!IsValid() || !is_main_) {
    return CefString();
  }
  const gchar* uri = webkit_web_view_get_uri(browser_->web_view());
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
  webkit_web_view_send_message_to_page(browser_->web_view(), user_message,
                                       nullptr, nullptr, nullptr);
}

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
  if (g.autoplay_allowed) {
    webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  }
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies(
      "autoplay",
      g.autoplay_allowed ? WEBKIT_AUTOPLAY_ALLOW
                         : WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND,
      nullptr);
  GObject* object;
  if (related) {
    object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view",
                                   related, "settings", settings,
                                   "website-policies", policies, nullptr));
  } else {
    object = G_OBJECT(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                   GetWebContext(), "settings", settings,
                                   "website-policies", policies, nullptr));
  }
  g_object_unref(settings);
  g_object_unref(policies);
  web_view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(object));
  ViewMap()[web_view_] = this;
  main_frame_ = new FrameImpl(this, true, "main");
  BrowserSignals::Connect(this);
}

BrowserImpl::~BrowserImpl() {
  auto& map = ViewMap();
  auto it = map.find(web_view_);
  if (it != map.end() && it->second == this) {
    map.erase(it);
  }
  BrowserSignals::Disconnect(this);
  g_object_unref(web_view_);
}

// static
CefRefPtr<BrowserImpl> BrowserImpl::FromWebView(WebKitWebView* view) {
  auto& map = ViewMap();
  auto it = map.find(view);
  return it == map.end() ? nullptr : it->second;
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
  CefRefPtr<BrowserImpl> keep(this);
  SetWakeLocks(0);
  webkit_web_view_stop_loading(web_view_);
  CefRefPtr<CefLifeSpanHandler> handler =
      client_ ? client_->GetLifeSpanHandler() : nullptr;
  if (handler) {
    handler->OnBeforeClose(this);
  }
  closed_ = true;
  main_frame_->Detach();
  for (auto& f : sub_frames_) {
    f.second->Detach();
  }
  sub_frames_.clear();
  if (browser_view_) {
    browser_view_->OnBrowserDestroyed();
  }
  auto& map = ViewMap();
  map.erase(web_view_);
}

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

void BrowserImpl::OnPageClosed() {
  if (closed_) {
    return;
  }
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
    window->Close();
  } else {
    Destroy();
  }
}

CefRefPtr<FrameImpl> BrowserImpl::SubFrame(const std::string& id) {
  CefRefPtr<FrameImpl>& frame = sub_frames_[id];
  if (!frame) {
    frame = new FrameImpl(this, false, id);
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
  return GetMainFrame();
}

CefRefPtr<CefFrame> BrowserImpl::GetFrameByIdentifier(
    const CefString& identifier) {
  std::string id = identifier;
  if (id == "main") {
    return GetMainFrame();
  }
  auto it = sub_frames_.find(id);
  return it == sub_frames_.end() ? nullptr : it->second;
}

CefRefPtr<CefFrame> BrowserImpl::GetFrameByName(const CefString& name) {
  return name.empty() ? GetMainFrame() : nullptr;
}

size_t BrowserImpl::GetFrameCount() {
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
}

CefRefPtr<CefBrowser> BrowserImpl::GetBrowser() {
  return this;
}

void BrowserImpl::CloseBrowser(bool force_close) {
  if (closed_) {
    return;
  }
  if (force_close) {
    OnPageClosed();
  } else {
    // The page's unload handlers run first; the view's close signal
    // follows if the page agrees.
    webkit_web_view_try_close(web_view_);
  }
}

bool BrowserImpl::TryCloseBrowser() {
  if (closed_ || close_allowed_) {
    return true;
  }
  webkit_web_view_try_close(web_view_);
  return false;
}

bool BrowserImpl::IsReadyToBeClosed() {
  return closed_ || close_allowed_;
}

void BrowserImpl::SetFocus(bool focus) {
  if (focus) {
    gtk_widget_grab_focus(GTK_WIDGET(web_view_));
  }
}

CefWindowHandle BrowserImpl::GetWindowHandle() {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(web_view_));
  if (!toplevel || !gtk_widget_is_toplevel(toplevel)) {
    return 0;
  }
  gtk_widget_realize(toplevel);
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (!window || !GDK_IS_X11_WINDOW(window)) {
    return 0;
  }
  return gdk_x11_window_get_xid(window);
}

CefWindowHandle BrowserImpl::GetOpenerWindowHandle() {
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
  return webkit_web_view_get_zoom_level(web_view_);
}

void BrowserImpl::SetZoomLevel(double zoomLevel) {
  webkit_web_view_set_zoom_level(web_view_, zoomLevel);
}

void BrowserImpl::SetAudioMuted(bool mute) {
  webkit_web_view_set_is_muted(web_view_, mute);
}

bool BrowserImpl::IsAudioMuted() {
  return webkit_web_view_get_is_muted(web_view_);
}

bool BrowserImpl::IsFullscreen() {
  return false;
}

void BrowserImpl::ExitFullscreen(bool will_cause_resize) {}

cef_runtime_style_t BrowserImpl::GetRuntimeStyle() {
  return runtime_style_;
}

}  // namespace cefcompat

// static
CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() {
  static CefRefPtr<CefRequestContext> context =
      new cefcompat::RequestContextImpl();
  return context;
}
