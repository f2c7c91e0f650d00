// CefBrowser and CefBrowserHost of the browser process: one WebKitWebView.
// Everything here runs on the UI thread.
#ifndef CEFCOMPAT_SRC_BROWSER_BROWSER_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_BROWSER_IMPL_H_

#include <map>
#include <string>

#include <webkit2/webkit2.h>

#include "include/cef_browser.h"
#include "include/cef_client.h"

namespace cefcompat {

class BrowserImpl;
class BrowserViewImpl;

class FrameImpl : public CefFrame {
 public:
  FrameImpl(BrowserImpl* browser, bool is_main, const std::string& id);

  void Detach() { browser_ = nullptr; }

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
  BrowserImpl* browser_;  // owns this frame; cleared when the browser closes
  const bool is_main_;
  const std::string id_;

  IMPLEMENT_REFCOUNTING(FrameImpl);
};

class BrowserImpl : public CefBrowser, public CefBrowserHost {
 public:
  // Makes the web view; |related| is the opener's view for popups.
  BrowserImpl(CefRefPtr<CefClient> client,
              WebKitWebView* related,
              bool is_popup,
              cef_runtime_style_t runtime_style);
  ~BrowserImpl() override;

  static CefRefPtr<BrowserImpl> FromWebView(WebKitWebView* view);

  WebKitWebView* web_view() const { return web_view_; }
  CefRefPtr<CefClient> client() const { return client_; }
  BrowserViewImpl* browser_view() const { return browser_view_; }
  void set_browser_view(BrowserViewImpl* view) { browser_view_ = view; }
  bool closed() const { return closed_; }

  // Tells the client that the browser exists (OnAfterCreated).
  void NotifyCreated();
  // Ends the browser: OnBeforeClose, then the web view goes.
  void Destroy();
  // The number of screen wake locks the current document holds.
  void SetWakeLocks(int count);
  // Loads |url| in the main frame.
  void LoadMainFrame(const std::string& url);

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

  // CefBrowserHost methods:
  CefRefPtr<CefBrowser> GetBrowser() override;
  void CloseBrowser(bool force_close) override;
  bool TryCloseBrowser() override;
  bool IsReadyToBeClosed() override;
  void SetFocus(bool focus) override;
  CefWindowHandle GetWindowHandle() override;
  CefWindowHandle GetOpenerWindowHandle() override;
  int GetOpenerIdentifier() override;
  bool HasView() override;
  CefRefPtr<CefClient> GetClient() override;
  CefRefPtr<CefRequestContext> GetRequestContext() override;
  double GetZoomLevel() override;
  void SetZoomLevel(double zoomLevel) override;
  void SetAudioMuted(bool mute) override;
  bool IsAudioMuted() override;
  bool IsFullscreen() override;
  void ExitFullscreen(bool will_cause_resize) override;
  cef_runtime_style_t GetRuntimeStyle() override;

 private:
  friend class BrowserSignals;

  // The close signal of the view: the page agreed to close.
  void OnPageClosed();
  CefRefPtr<FrameImpl> SubFrame(const std::string& id);

  WebKitWebView* web_view_;  // strong reference (sunk)
  CefRefPtr<CefClient> client_;
  BrowserViewImpl* browser_view_ = nullptr;  // not owned
  CefRefPtr<FrameImpl> main_frame_;
  std::map<std::string, CefRefPtr<FrameImpl>> sub_frames_;
  const bool is_popup_;
  const cef_runtime_style_t runtime_style_;
  int opener_id_ = 0;

  // Closing: the page was asked (beforeunload), agreed, and the browser
  // ended.
  bool close_allowed_ = false;
  bool closed_ = false;

  // Popup bookkeeping between decide-policy and create.
  bool popup_approved_ = false;
  CefRefPtr<CefClient> popup_client_;
  bool last_user_gesture_ = false;

  // Main-frame navigation state for OnBeforeBrowse.
  bool provisional_ = false;  // a main-frame load is starting
  bool redirected_ = false;
  std::string checked_uri_;    // last URI given to OnBeforeBrowse
  std::string committed_uri_;  // URI of the current document
  int wake_locks_ = 0;         // screen wake locks of the current document

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BROWSER_IMPL_H_
