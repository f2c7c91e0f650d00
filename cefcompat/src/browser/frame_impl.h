// CefFrame of the browser process: the main frame of a browser's web view,
// or one of its iframes, named by the web process. UI thread only.
#ifndef CEFCOMPAT_SRC_BROWSER_FRAME_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_FRAME_IMPL_H_

#include <string>

#include <webkit2/webkit2.h>

#include "include/cef_browser.h"
#include "include/cef_frame.h"

namespace cefcompat {

class FrameImpl : public CefFrame {
 public:
  // |browser| and |web_view| belong to the browser that owns this frame.
  FrameImpl(CefBrowser* browser,
            WebKitWebView* web_view,
            bool is_main,
            const std::string& id);

  // The browser closed: the frame is no longer valid.
  void Detach();

  // CefFrame methods:
  bool IsValid() override;
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code,
                         const CefString& script_url,
                         int start_line) override;
  bool IsMain() override;
  bool IsFocused() override;
  CefString GetName() override;
  CefString GetIdentifier() override;
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override;
  void SendProcessMessage(CefProcessId target_process,
                          CefRefPtr<CefProcessMessage> message) override;

 private:
  // The browser owns this frame and outlives it until Detach() clears both
  // pointers (when the browser closes). UI thread.
  CefBrowser* browser_;
  WebKitWebView* web_view_;  // the browser's; no reference of our own
  const bool is_main_;
  const std::string id_;

  IMPLEMENT_REFCOUNTING(FrameImpl);
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_FRAME_IMPL_H_
