// The web-process module's entry: WebKit loads the module from the
// program's webext/ folder and calls this once per web process.

#include <webkit2/webkit-web-extension.h>

#include "include/cefcompat_renderer_entry.h"
#include "src/renderer/render_process.h"

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension,
    const GVariant* user_data) {
  cefcompat::RenderProcess::Start(extension, user_data,
                                  CefCompatCreateRendererApp());
}
