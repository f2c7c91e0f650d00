// The web process's user messages, read back into what they stand for.

#include "src/browser/page_messages.h"

#include <string>

#include "src/browser/browser_impl.h"
#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

// Sorts the web process's messages by name: wake-lock messages change the browser's count, process
// messages are decoded and passed to the client, and any other name returns FALSE so that further
// handlers of the signal may take it. A recognised message returns TRUE even when it is malformed
// and dropped.
gboolean OnMessage(WebKitWebView* view,
                   WebKitUserMessage* message,
                   BrowserImpl* b) {
  if (g_strcmp0(webkit_user_message_get_name(message), kWakeLockName) == 0) {
    GVariant* params = webkit_user_message_get_parameters(message);
    if (params && g_variant_is_of_type(params, G_VARIANT_TYPE("(b)"))) {
      gboolean held = FALSE;
      g_variant_get(params, "(b)", &held);
      b->SetWakeLocks(b->wake_locks() + (held ? 1 : -1));
    }
    return TRUE;
  }
  if (g_strcmp0(webkit_user_message_get_name(message), kProcessMessageName) !=
      0) {
    return FALSE;
  }
  // The client may release the browser during its callback; this reference keeps it alive until
  // the handler returns.
  CefRefPtr<BrowserImpl> keep(b);
  bool main_frame = true;
  std::string frame_id;
  CefRefPtr<CefProcessMessage> msg = VariantToMessage(
      webkit_user_message_get_parameters(message), &main_frame, &frame_id);
  CefRefPtr<CefClient> client = b->client();
  if (!msg || !client || b->closed()) {
    return TRUE;
  }
  CefRefPtr<CefFrame> frame = main_frame
                                  ? CefRefPtr<CefFrame>(b->main_frame())
                                  : CefRefPtr<CefFrame>(b->SubFrame(frame_id));
  client->OnProcessMessageReceived(b, frame, PID_RENDERER, msg);
  return TRUE;
}

}  // namespace

// The signal holds |browser| as a plain pointer and takes no reference, so the browser must
// outlive the connection.
void ConnectPageMessages(BrowserImpl* browser) {
  g_signal_connect(browser->web_view(), "user-message-received",
                   G_CALLBACK(OnMessage), browser);
}

}  // namespace cefcompat
