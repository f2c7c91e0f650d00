// WebKit decides main-frame navigations without asking the embedder in a
// way that OnBeforeBrowse can mirror, so the rule is asked as each new URI
// of a provisional main-frame load shows up; WebKit reports load errors of
// the main frame only, so iframes are found by asking the web process.

#include "src/browser/navigation_signals.h"

#include <memory>
#include <string>

#include "src/browser/browser_impl.h"
#include "src/browser/load_error.h"
#include "src/browser/request_impl.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

CefRefPtr<CefLoadHandler> LoadHandlerOf(BrowserImpl* b) {
  return b->client() ? b->client()->GetLoadHandler() : nullptr;
}

// Asks the request handler about a main-frame navigation; true cancels.
bool CheckNavigation(BrowserImpl* b, const std::string& url, bool is_redirect) {
  CefRefPtr<CefRequestHandler> handler =
      b->client() ? b->client()->GetRequestHandler() : nullptr;
  if (!handler || b->closed()) {
    return false;
  }
  CefRefPtr<RequestImpl> request = new RequestImpl();
  request->SetURL(url);
  request->set_resource_type(RT_MAIN_FRAME);
  request->set_read_only(true);
  return handler->OnBeforeBrowse(b, b->main_frame(), request,
                                 b->navigation().user_gesture, is_redirect);
}

// WebKit tells main-frame loads apart only by its load events, and its
// URI shows the load's target only once the load has started: the rule is
// checked for each new URI while the main frame's load is provisional.
void MaybeCheckNavigation(BrowserImpl* b, const char* target = nullptr) {
  BrowserImpl::NavigationState& nav = b->navigation();
  if (!nav.provisional) {
    return;
  }
  const gchar* uri = target ? target : webkit_web_view_get_uri(b->web_view());
  std::string url = uri ? uri : "";
  if (url.empty() || url == nav.checked_uri ||
      (url == nav.committed_uri && !nav.redirected)) {
    return;
  }
  nav.checked_uri = url;
  if (CheckNavigation(b, url, nav.redirected)) {
    nav.provisional = false;
    nav.cancelled = true;
    webkit_web_view_stop_loading(b->web_view());
  }
}

// An iframe's failed resource, while the web process is asked whether an
// iframe shows it.
struct FrameQuery {
  CefRefPtr<BrowserImpl> browser;
  std::string url;
  cef_errorcode_t code;
};

void OnFrameFound(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<FrameQuery> q(static_cast<FrameQuery*>(data));
  WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(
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
  CefRefPtr<CefLoadHandler> load = LoadHandlerOf(b);
  if (found && load && !b->closed()) {
    load->OnLoadError(b, b->SubFrame("url:" + q->url), q->code,
                      std::string(ErrorName(q->code)), q->url);
  }
}

void OnResourceFailed(WebKitWebResource* resource,
                      GError* error,
                      WebKitWebView* view) {
  CefRefPtr<BrowserImpl> b = BrowserImpl::FromWebView(view);
  cef_errorcode_t code = ErrorCodeFor(error);
  const gchar* uri = webkit_web_resource_get_uri(resource);
  const gchar* main_uri = webkit_web_view_get_uri(view);
  if (!b || b->closed() || code == ERR_ABORTED || !uri ||
      g_strcmp0(uri, main_uri) == 0) {
    return;
  }
  webkit_web_view_send_message_to_page(
      view, webkit_user_message_new(kFindFrameName, g_variant_new("(s)", uri)),
      nullptr, OnFrameFound, new FrameQuery{b, uri, code});
}

void OnMainResourceRedirected(WebKitWebResource*,
                              WebKitURIRequest* next,
                              WebKitURIResponse* redirected,
                              WebKitWebView* view) {
  CefRefPtr<BrowserImpl> browser = BrowserImpl::FromWebView(view);
  if (browser && redirected) {
    browser->navigation().redirected = true;
    MaybeCheckNavigation(browser.get(), webkit_uri_request_get_uri(next));
  }
}

// Sub-frame load errors: WebKit reports only the main frame's, so every
// failed resource is checked against the iframes of the page.
void OnResourceStarted(WebKitWebView* view,
                       WebKitWebResource* resource,
                       WebKitURIRequest* request,
                       BrowserImpl* b) {
  if (resource == webkit_web_view_get_main_resource(view)) {
    // The main frame's document: its URL is known here first.
    CefRefPtr<BrowserImpl> keep(b);
    MaybeCheckNavigation(b, webkit_uri_request_get_uri(request));
    g_signal_connect_object(resource, "sent-request",
                            G_CALLBACK(OnMainResourceRedirected), view,
                            static_cast<GConnectFlags>(0));
  }
  g_signal_connect_object(resource, "failed", G_CALLBACK(OnResourceFailed),
                          view, static_cast<GConnectFlags>(0));
}

void OnUri(WebKitWebView* view, GParamSpec*, BrowserImpl* b) {
  CefRefPtr<BrowserImpl> keep(b);
  MaybeCheckNavigation(b);
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, BrowserImpl* b) {
  CefRefPtr<BrowserImpl> keep(b);
  CefRefPtr<CefLoadHandler> load = LoadHandlerOf(b);
  BrowserImpl::NavigationState& nav = b->navigation();
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      nav.provisional = true;
      nav.redirected = false;
      nav.cancelled = false;
      nav.checked_uri.clear();
      MaybeCheckNavigation(b);
      if (nav.provisional && load) {
        load->OnLoadingStateChange(b, true, webkit_web_view_can_go_back(view),
                                   webkit_web_view_can_go_forward(view));
      }
      break;
    case WEBKIT_LOAD_REDIRECTED:
      nav.redirected = true;
      MaybeCheckNavigation(b);
      break;
    case WEBKIT_LOAD_COMMITTED: {
      nav.provisional = false;
      // The previous document's wake locks went with it.
      b->SetWakeLocks(0);
      const gchar* uri = webkit_web_view_get_uri(view);
      nav.committed_uri = uri ? uri : "";
      if (load) {
        load->OnLoadStart(b, b->main_frame(), TT_EXPLICIT);
      }
      break;
    }
    case WEBKIT_LOAD_FINISHED:
      nav.provisional = false;
      if (load) {
        load->OnLoadEnd(b, b->main_frame(), 200);
        load->OnLoadingStateChange(b, false, webkit_web_view_can_go_back(view),
                                   webkit_web_view_can_go_forward(view));
      }
      nav.user_gesture = false;
      break;
  }
}

gboolean ReportLoadError(BrowserImpl* b,
                         const gchar* uri,
                         cef_errorcode_t code) {
  CefRefPtr<BrowserImpl> keep(b);
  CefRefPtr<CefLoadHandler> load = LoadHandlerOf(b);
  if (!load || b->closed()) {
    return FALSE;
  }
  // The embedder's cancel decides, not a failure that raced it.
  if (b->navigation().cancelled) {
    b->navigation().cancelled = false;
    code = ERR_ABORTED;
  }
  load->OnLoadError(b, b->main_frame(), code, std::string(ErrorName(code)),
                    std::string(uri ? uri : ""));
  return TRUE;
}

gboolean OnLoadFailed(WebKitWebView* view,
                      WebKitLoadEvent,
                      const gchar* uri,
                      GError* error,
                      BrowserImpl* b) {
  return ReportLoadError(b, uri, ErrorCodeFor(error));
}

gboolean OnTlsFailed(WebKitWebView* view,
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

// WebKit tells the reason only; the exit status of the process stays
// unknown, so |error_code| is 0.
void OnProcessTerminated(WebKitWebView* view,
                         WebKitWebProcessTerminationReason reason,
                         BrowserImpl* b) {
  CefRefPtr<BrowserImpl> keep(b);
  cef_termination_status_t status = TS_PROCESS_CRASHED;
  const char* text = "crashed";
  int code = 0;
  if (b->TakeEndedAsHung()) {
    // Ended by the hang monitor's callback: Chromium's result code for a
    // hung renderer.
    status = TS_PROCESS_WAS_KILLED;
    text = "hung";
    code = 2;
  } else if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
    status = TS_PROCESS_OOM;
    text = "exceeded the memory limit";
  } else if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    status = TS_PROCESS_WAS_KILLED;
    text = "terminated";
  }
  b->navigation().provisional = false;
  b->SetWakeLocks(0);
  CefRefPtr<CefRequestHandler> handler =
      b->client() ? b->client()->GetRequestHandler() : nullptr;
  if (handler && !b->closed()) {
    handler->OnRenderProcessTerminated(b, status, code, std::string(text));
  }
}

}  // namespace

void ConnectNavigationSignals(BrowserImpl* browser) {
  WebKitWebView* v = browser->web_view();
  g_signal_connect(v, "load-changed", G_CALLBACK(OnLoadChanged), browser);
  g_signal_connect(v, "notify::uri", G_CALLBACK(OnUri), browser);
  g_signal_connect(v, "load-failed", G_CALLBACK(OnLoadFailed), browser);
  g_signal_connect(v, "load-failed-with-tls-errors", G_CALLBACK(OnTlsFailed),
                   browser);
  g_signal_connect(v, "web-process-terminated", G_CALLBACK(OnProcessTerminated),
                   browser);
  g_signal_connect(v, "resource-load-started", G_CALLBACK(OnResourceStarted),
                   browser);
}

}  // namespace cefcompat
