#include "src/renderer/wake_lock_watch.h"

#include "src/common/value_codec.h"

namespace cefcompat {

namespace {

// The web process's extension; set on the main thread before any page
// script runs, never cleared (the extension lives as long as the process).
WebKitWebExtension* g_extension = nullptr;

// Wraps WakeLock.prototype.request so that each screen lock it grants is
// reported once when taken and once when released (by the page, or by the
// engine when the page is hidden).
const char kWrapper[] = R"JS(
(function (notify) {
  if (typeof WakeLock !== 'function' || !WakeLock.prototype.request)
    return;
  const request = WakeLock.prototype.request;
  Object.defineProperty(WakeLock.prototype, 'request', {
    configurable: true, writable: true,
    value: function () {
      return request.apply(this, arguments).then((sentinel) => {
        if (sentinel.type === 'screen' && !sentinel.released) {
          notify(true);
          sentinel.addEventListener('release', () => notify(false),
                                    {once: true});
        }
        return sentinel;
      });
    }
  });
})
)JS";

void Notify(gboolean held, gpointer page_id) {
  WebKitWebPage* page = g_extension
                            ? webkit_web_extension_get_page(
                                  g_extension, GPOINTER_TO_SIZE(page_id))
                            : nullptr;
  if (!page) {
    return;
  }
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(kWakeLockName, g_variant_new("(b)", held)),
      nullptr, nullptr, nullptr);
}

}  // namespace

void WatchWakeLocks(WebKitWebExtension* extension,
                    WebKitWebPage* page,
                    JSCContext* context) {
  g_extension = extension;
  JSCValue* wrapper = jsc_context_evaluate(context, kWrapper, -1);
  if (wrapper && jsc_value_is_function(wrapper)) {
    JSCValue* notify =
        jsc_value_new_function(context, nullptr, G_CALLBACK(Notify),
                               GSIZE_TO_POINTER(webkit_web_page_get_id(page)),
                               nullptr, G_TYPE_NONE, 1, G_TYPE_BOOLEAN);
    JSCValue* result =
        jsc_value_function_call(wrapper, JSC_TYPE_VALUE, notify, G_TYPE_NONE);
    if (result) {
      g_object_unref(result);
    }
    g_object_unref(notify);
  }
  if (wrapper) {
    g_object_unref(wrapper);
  }
  // A page that changed WakeLock itself leaves no exception behind.
  jsc_context_clear_exception(context);
}

}  // namespace cefcompat
