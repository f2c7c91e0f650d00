// CefBrowser and CefFrame of the renderer side, over WebKitWebPage and
// WebKitFrame.
#ifndef CEFCOMPAT_SRC_RENDERER_RENDER_BROWSER_H_
#define CEFCOMPAT_SRC_RENDERER_RENDER_BROWSER_H_

#include <map>
#include <string>

#include <webkit2/webkit-web-extension.h>

#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

namespace cefcompat {

class RenderBrowser;

class RenderFrame : public CefFrame {
 public:
  RenderFrame(RenderBrowser* browser, WebKitFrame* frame);
  ~RenderFrame() override;

  WebKitFrame* frame() const { return frame_; }
  void Detach();

  // The frame's script context in the default world, as seen last.
  CefRefPtr<CefV8Context> context() const { return context_; }
  void set_context(CefRefPtr<CefV8Context> context) { context_ = context; }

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
  RenderBrowser* browser_;  // owns this frame; cleared by Detach
  WebKitFrame* frame_;      // strong reference
  CefRefPtr<CefV8Context> context_;

  IMPLEMENT_REFCOUNTING(RenderFrame);
};

class RenderBrowser : public CefBrowser {
 public:
  explicit RenderBrowser(WebKitWebPage* page);
  ~RenderBrowser() override;

  WebKitWebPage* page() const { return page_; }
  // The frame object for |frame|, made on first use.
  CefRefPtr<RenderFrame> GetFrame(WebKitFrame* frame);
  // The main frame's object if one was made, without touching the page.
  CefRefPtr<CefFrame> GetMainFrameIfKnown();
  // A new main-frame document: the previous document's sub-frames are gone.
  void ForgetSubFrames();
  // Called when the page goes away.
  void Detach();
  // Whether the browser can go back and forward, as the browser process
  // last said.
  void SetHistoryState(bool can_go_back, bool can_go_forward) {
    can_go_back_ = can_go_back;
    can_go_forward_ = can_go_forward;
  }

  // CefBrowser methods:
  bool IsValid() override;
  CefRefPtr<CefBrowserHost> GetHost() override;
  bool CanGoBack() override;
  void GoBack() override;
  bool CanGoForward() override;
  void GoForward() override;
  bool IsLoading() override;
  void Reload() override;
  void ReloadIgnoreCache() override;
  void StopLoad() override;
  int GetIdentifier() override;
  bool IsSame(CefRefPtr<CefBrowser> that) override;
  bool IsPopup() override;
  bool HasDocument() override;
  CefRefPtr<CefFrame> GetMainFrame() override;
  CefRefPtr<CefFrame> GetFocusedFrame() override;
  CefRefPtr<CefFrame> GetFrameByIdentifier(
      const CefString& identifier) override;
  CefRefPtr<CefFrame> GetFrameByName(const CefString& name) override;
  size_t GetFrameCount() override;
  void GetFrameIdentifiers(std::vector<CefString>& identifiers) override;
  void GetFrameNames(std::vector<CefString>& names) override;

 private:
  // The page's main frame; null once detached.
  WebKitFrame* MainWebKitFrame();
  void ExecuteOnMain(const char* script);

  WebKitWebPage* page_;  // not owned; null once detached
  std::map<std::string, CefRefPtr<RenderFrame>> frames_;  // by identifier
  bool can_go_back_ = false;
  bool can_go_forward_ = false;

  IMPLEMENT_REFCOUNTING(RenderBrowser);
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_RENDERER_RENDER_BROWSER_H_
