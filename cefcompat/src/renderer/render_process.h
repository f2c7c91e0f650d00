// The renderer side of cefcompat inside one WebKit web process: browsers
// (one per web page), frames, script contexts and process messages.
// Everything here runs on the web process's main thread.
#ifndef CEFCOMPAT_SRC_RENDERER_RENDER_PROCESS_H_
#define CEFCOMPAT_SRC_RENDERER_RENDER_PROCESS_H_

#include <map>
#include <string>
#include <vector>

#include <webkit2/webkit-web-extension.h>

#include "include/cef_app.h"

namespace cefcompat {

class RenderBrowser;
class V8ContextImpl;

class RenderProcess {
 public:
  // Called once from the module entry.
  static void Start(WebKitWebExtension* extension,
                    const GVariant* user_data,
                    CefRefPtr<CefApp> app);
  static RenderProcess* Get();

  WebKitWebExtension* extension() const { return extension_; }
  CefRefPtr<CefRenderProcessHandler> handler() const { return handler_; }

  CefRefPtr<RenderBrowser> GetBrowser(WebKitWebPage* page);

 private:
  RenderProcess(WebKitWebExtension* extension, CefRefPtr<CefApp> app);

  static void OnPageCreated(WebKitWebExtension* extension,
                            WebKitWebPage* page,
                            gpointer self);
  static void OnPageGone(gpointer self, GObject* page);
  static gboolean OnPageMessage(WebKitWebPage* page,
                                WebKitUserMessage* message,
                                gpointer self);
  static void OnWindowObjectCleared(WebKitScriptWorld* world,
                                    WebKitWebPage* page,
                                    WebKitFrame* frame,
                                    gpointer self);

  WebKitWebExtension* extension_;  // not owned; lives as long as the process
  CefRefPtr<CefApp> app_;
  CefRefPtr<CefRenderProcessHandler> handler_;
  std::map<guint64, CefRefPtr<RenderBrowser>> browsers_;  // by page id
  // The program's schemes whose pages are cross-origin isolated.
  std::vector<std::string> isolated_schemes_;
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_RENDERER_RENDER_PROCESS_H_
