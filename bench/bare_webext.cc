// Web-process module of the bare baseline: bare_send(text) and
// bare_set_callback(fn) in main frames, over WebKit's user messages.

#include <jsc/jsc.h>
#include <webkit2/webkit-web-extension.h>

namespace {

// Connects page script to the embedding process through user messages. Initialization hooks page
// creation and the clearing of the window object; the latter installs the two script functions in
// the main frame and records its page, which sending relies on. Text from script goes out as a
// "send" message, and an incoming message is handed to the one registered callback.
WebKitWebPage* g_page = nullptr;
// Holds its own reference to the script function, or is null until the page registers one.
JSCValue* g_callback = nullptr;

void Send(const char* text) {
  webkit_web_page_send_message_to_view(
      g_page, webkit_user_message_new("send", g_variant_new_string(text)),
      nullptr, nullptr, nullptr);
}

gboolean SetCallback(JSCValue* fn) {
  if (g_callback) {
    g_object_unref(g_callback);
  }
  // The argument is only borrowed for the call, so it needs a reference to outlive it.
  g_callback = JSC_VALUE(g_object_ref(fn));
  return TRUE;
}

gboolean OnMessage(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (g_callback) {
    // G_TYPE_NONE ends the variadic argument list. The returned value belongs to the caller and is
    // released below.
    JSCValue* result = jsc_value_function_call(
        g_callback, G_TYPE_STRING,
        g_variant_get_string(webkit_user_message_get_parameters(message),
                             nullptr),
        G_TYPE_NONE);
    if (result) {
      g_object_unref(result);
    }
  }
  // TRUE marks the message as handled, even when no callback is set.
  return TRUE;
}

void OnWindowObjectCleared(WebKitScriptWorld* world,
                           WebKitWebPage* page,
                           WebKitFrame* frame,
                           gpointer) {
  // Subframes get neither function and leave g_page alone.
  if (!webkit_frame_is_main_frame(frame)) {
    return;
  }
  g_page = page;
  JSCContext* ctx = webkit_frame_get_js_context_for_script_world(frame, world);
  JSCValue* send =
      jsc_value_new_function(ctx, "bare_send", G_CALLBACK(Send), nullptr,
                             nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
  JSCValue* set = jsc_value_new_function(
      ctx, "bare_set_callback", G_CALLBACK(SetCallback), nullptr, nullptr,
      G_TYPE_BOOLEAN, 1, JSC_TYPE_VALUE);
  jsc_context_set_value(ctx, "bare_send", send);
  jsc_context_set_value(ctx, "bare_set_callback", set);
  // The context keeps the values alive as properties, so the local references can go.
  g_object_unref(send);
  g_object_unref(set);
  g_object_unref(ctx);
}

void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnMessage),
                   nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(
    WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated),
                   nullptr);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(OnWindowObjectCleared), nullptr);
}
