// See hang_monitor.h.

#include "src/browser/hang_monitor.h"

#include "include/cef_client.h"
#include "include/cef_request_handler.h"
#include "include/cef_task.h"
#include "include/cef_unresponsive_process_callback.h"
#include "include/wrapper/cef_closure_task.h"
#include "src/browser/inspector_front.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

// How often the page is asked; an unanswered question is only asked once.
constexpr guint kPingSeconds = 5;

}  // namespace

struct HangMonitor::State : std::enable_shared_from_this<State> {
  WebKitWebView* view = nullptr;  // not owned: the monitor goes first
  std::function<CefRefPtr<CefBrowser>()> open_browser;
  std::function<void()> end_as_hung;
  guint timer = 0;
  GCancellable* cancellable = nullptr;  // owned
  bool ping_out = false;
  // Since when the page has owed an answer (a Wait starts it again).
  gint64 owed_since = 0;
  bool reported = false;  // the client heard OnRenderProcessUnresponsive
  // A script dialog is up: the page waits for the player, not stuck.
  bool dialog = false;
  // The web process has ended and no page has started since: a question
  // now would make WebKit start a process just to answer it.
  bool process_gone = false;
};

namespace {

using State = HangMonitor::State;

CefRefPtr<CefRequestHandler> RequestHandlerOf(CefRefPtr<CefBrowser> browser) {
  CefRefPtr<CefClient> client =
      browser ? browser->GetHost()->GetClient() : nullptr;
  return client ? client->GetRequestHandler() : nullptr;
}

class UnresponsiveCallback : public CefUnresponsiveProcessCallback {
 public:
  explicit UnresponsiveCallback(std::weak_ptr<State> state)
      : state_(std::move(state)) {}

  void Wait() override {
    CefPostTask(TID_UI, base::BindOnce(
                            [](std::weak_ptr<State> weak) {
                              std::shared_ptr<State> state = weak.lock();
                              if (state && state->reported) {
                                state->reported = false;
                                state->owed_since = g_get_monotonic_time();
                              }
                            },
                            state_));
  }

  void Terminate() override {
    CefPostTask(TID_UI, base::BindOnce(
                            [](std::weak_ptr<State> weak) {
                              std::shared_ptr<State> state = weak.lock();
                              if (!state || !state->ping_out) {
                                return;  // it answered after all
                              }
                              state->end_as_hung();
                            },
                            state_));
  }

 private:
  const std::weak_ptr<State> state_;
  IMPLEMENT_REFCOUNTING(UnresponsiveCallback);
};

void OnAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::weak_ptr<State>> weak(
      static_cast<std::weak_ptr<State>*>(data));
  // Whatever it says: an error too means the process is either working or
  // gone (then its end is reported as such).
  WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(
      WEBKIT_WEB_VIEW(source), result, nullptr);
  if (reply) {
    g_object_unref(reply);
  }
  std::shared_ptr<State> state = weak->lock();
  if (!state) {
    return;
  }
  state->ping_out = false;
  state->dialog = false;
  if (state->reported) {
    state->reported = false;
    CefRefPtr<CefBrowser> browser = state->open_browser();
    CefRefPtr<CefRequestHandler> handler = RequestHandlerOf(browser);
    if (handler) {
      handler->OnRenderProcessResponsive(browser);
    }
  }
}

gboolean OnTick(gpointer data) {
  State* state = static_cast<State*>(data);
  const gint64 now = g_get_monotonic_time();
  if (state->process_gone) {
    return G_SOURCE_CONTINUE;
  }
  if (!state->ping_out) {
    state->ping_out = true;
    state->owed_since = now;
    // Owned by the answer; the answer comes even when cancelled.
    auto* weak = new std::weak_ptr<State>(state->weak_from_this());
    webkit_web_view_send_message_to_page(
        state->view, webkit_user_message_new(kBodyAckName, nullptr),
        state->cancellable, OnAnswer, weak);
    return G_SOURCE_CONTINUE;
  }
  if (state->dialog || InspectorSessionOpen()) {
    state->owed_since = now;
    return G_SOURCE_CONTINUE;
  }
  if (state->reported ||
      now - state->owed_since < kUnresponsiveSeconds * G_USEC_PER_SEC) {
    return G_SOURCE_CONTINUE;
  }
  CefRefPtr<CefBrowser> browser = state->open_browser();
  CefRefPtr<CefRequestHandler> handler = RequestHandlerOf(browser);
  if (!handler) {
    return G_SOURCE_CONTINUE;
  }
  state->reported = true;
  // False: wait on without limit, as CEF's default for Alloy style.
  handler->OnRenderProcessUnresponsive(
      browser, new UnresponsiveCallback(state->weak_from_this()));
  return G_SOURCE_CONTINUE;
}

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog*, gpointer data) {
  static_cast<State*>(data)->dialog = true;
  return FALSE;  // the default dialog shows
}

void OnProcessGone(WebKitWebView*,
                   WebKitWebProcessTerminationReason,
                   gpointer data) {
  State* state = static_cast<State*>(data);
  state->process_gone = true;
  state->ping_out = false;
  state->reported = false;
  state->dialog = false;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_STARTED || event == WEBKIT_LOAD_COMMITTED) {
    static_cast<State*>(data)->process_gone = false;
  }
}

}  // namespace

HangMonitor::HangMonitor(WebKitWebView* view,
                         std::function<CefRefPtr<CefBrowser>()> open_browser,
                         std::function<void()> end_as_hung)
    : state_(std::make_shared<State>()) {
  state_->view = view;
  state_->open_browser = std::move(open_browser);
  state_->end_as_hung = std::move(end_as_hung);
  state_->cancellable = g_cancellable_new();
  state_->timer = g_timeout_add_seconds(kPingSeconds, OnTick, state_.get());
  g_signal_connect(state_->view, "script-dialog", G_CALLBACK(OnScriptDialog),
                   state_.get());
  g_signal_connect(state_->view, "web-process-terminated",
                   G_CALLBACK(OnProcessGone), state_.get());
  g_signal_connect(state_->view, "load-changed", G_CALLBACK(OnLoadChanged),
                   state_.get());
}

HangMonitor::~HangMonitor() {
  g_source_remove(state_->timer);
  g_signal_handlers_disconnect_by_data(state_->view, state_.get());
  g_cancellable_cancel(state_->cancellable);
  g_object_unref(state_->cancellable);
}

}  // namespace cefcompat
