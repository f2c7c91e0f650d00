// Flow control of scheme bodies towards a web process; see body_flow.h.

#include "src/browser/body_flow.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

constexpr char kFlowKey[] = "cefcompat-body-flow";

// Accounting for one web view. Owned by the view (object data) and by the
// acknowledge requests in flight; UI thread only.
struct ViewFlow {
  uint64_t sent = 0;   // body bytes handed to WebKit
  uint64_t acked = 0;  // of these, taken by the web process
  uint64_t next_ack = kBodyFlowAckEvery;
  bool view_gone = false;
  std::deque<std::pair<size_t, std::function<void()>>> waiting;
};

using FlowRef = std::shared_ptr<ViewFlow>;

bool WindowFull(const ViewFlow& flow) {
  return !flow.view_gone && flow.sent - flow.acked >= kBodyFlowWindow;
}

void Drain(const FlowRef& flow, WebKitWebView* view);

struct AckRequest {
  FlowRef flow;
  uint64_t mark;
};

void OnAck(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<AckRequest> ack(static_cast<AckRequest*>(data));
  // An error (the web process went away, the page changed) counts as an
  // answer too: nothing else would open the window again.
  WebKitUserMessage* reply = webkit_web_view_send_message_to_page_finish(
      WEBKIT_WEB_VIEW(source), result, nullptr);
  if (reply) {
    g_object_unref(reply);
  }
  ack->flow->acked = std::max(ack->flow->acked, ack->mark);
  Drain(ack->flow, ack->flow->view_gone ? nullptr : WEBKIT_WEB_VIEW(source));
}

void Send(const FlowRef& flow,
          WebKitWebView* view,
          size_t bytes,
          std::function<void()> deliver) {
  flow->sent += bytes;
  deliver();
  if (view && !flow->view_gone && flow->sent >= flow->next_ack) {
    flow->next_ack = flow->sent + kBodyFlowAckEvery;
    // Goes down the same connection as the body, so its answer means the
    // web process has taken everything before it.
    webkit_web_view_send_message_to_page(
        view, webkit_user_message_new(kBodyAckName, nullptr), nullptr, OnAck,
        new AckRequest{flow, flow->sent});
  }
}

void Drain(const FlowRef& flow, WebKitWebView* view) {
  // A delivery may start the next read, which may queue again: take one at
  // a time and look at the window each time.
  while (!flow->waiting.empty() && !WindowFull(*flow)) {
    auto next = std::move(flow->waiting.front());
    flow->waiting.pop_front();
    Send(flow, view, next.first, std::move(next.second));
  }
}

void OnViewGone(gpointer data) {
  FlowRef* flow = static_cast<FlowRef*>(data);
  (*flow)->view_gone = true;
  // Not from inside the view's disposal: delivering resumes WebKit code.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        std::unique_ptr<FlowRef> flow(static_cast<FlowRef*>(data));
        Drain(*flow, nullptr);
        return G_SOURCE_REMOVE;
      },
      flow, nullptr);
}

FlowRef FlowFor(WebKitWebView* view) {
  FlowRef* flow =
      static_cast<FlowRef*>(g_object_get_data(G_OBJECT(view), kFlowKey));
  if (!flow) {
    flow = new FlowRef(std::make_shared<ViewFlow>());
    g_object_set_data_full(G_OBJECT(view), kFlowKey, flow, OnViewGone);
  }
  return *flow;
}

}  // namespace

void BodyFlowDeliver(WebKitWebView* view,
                     size_t bytes,
                     std::function<void()> deliver) {
  if (!view) {
    deliver();
    return;
  }
  FlowRef flow = FlowFor(view);
  if (!flow->waiting.empty() || WindowFull(*flow)) {
    flow->waiting.emplace_back(bytes, std::move(deliver));
    return;
  }
  Send(flow, view, bytes, std::move(deliver));
}

}  // namespace cefcompat
