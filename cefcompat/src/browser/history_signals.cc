// See history_signals.h. The web process has no view of the session
// history, so the answer travels with every change: a new entry, entries
// dropped, or another current entry (back, forward).

#include "src/browser/history_signals.h"

#include "src/common/history_state.h"

namespace cefcompat {

namespace {

void OnHistoryChanged(WebKitBackForwardList*,
                      WebKitBackForwardListItem*,
                      gpointer,
                      gpointer view) {
  WebKitWebView* web_view = WEBKIT_WEB_VIEW(view);
  GVariant* state = g_variant_new("(bb)", webkit_web_view_can_go_back(web_view),
                                  webkit_web_view_can_go_forward(web_view));
  webkit_web_view_send_message_to_page(
      web_view, webkit_user_message_new(kHistoryStateName, state), nullptr,
      nullptr, nullptr);
}

}  // namespace

void ConnectHistorySignals(WebKitWebView* view) {
  // Ends with the view, which owns the list.
  g_signal_connect_object(webkit_web_view_get_back_forward_list(view),
                          "changed", G_CALLBACK(OnHistoryChanged), view,
                          static_cast<GConnectFlags>(0));
}

}  // namespace cefcompat
