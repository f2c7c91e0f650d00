#ifndef CEFWRAPPER_WRAPPER_RENDERER_APP_H_
#define CEFWRAPPER_WRAPPER_RENDERER_APP_H_

#include "cefwrapper/bounded_text_queue.h"
#include "cefwrapper/wrapper_v8_handler.h"
#include "include/cef_app.h"

// The application object of CEF's child processes: registers the app scheme
// like the browser process and, in renderers, installs the page's two
// functions into every main frame and carries host texts to the page.
//
// Threading: the renderer's main thread.
class WrapperRendererApp : public CefApp, public CefRenderProcessHandler {
 public:
  WrapperRendererApp() = default;

  // CefApp methods:
  void OnRegisterCustomSchemes(
      CefRawPtr<CefSchemeRegistrar> registrar) override;
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override {
    return this;
  }

  // CefRenderProcessHandler methods:
  void OnContextCreated(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override;
  void OnContextReleased(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override;
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

 private:
  // The current main frame's handler; null before the first main-frame
  // context and after one has been released.
  CefRefPtr<WrapperV8Handler> v8_handler_;

  // Host texts that arrived while there was no handler, oldest first; the
  // next handler takes them.
  BoundedTextQueue pending_texts_;

  IMPLEMENT_REFCOUNTING(WrapperRendererApp);
};

#endif  // CEFWRAPPER_WRAPPER_RENDERER_APP_H_
