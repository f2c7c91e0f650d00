// CefBrowser and CefBrowserHost of the browser process: one WebKitWebView.
// The web view's signals are handled by the files of their roles
// (navigation_signals, popups, page_messages, permission_bridge), which
// browser_creation connects; they work through the small interface below.
// Everything here runs on the UI thread.
#ifndef CEFCOMPAT_SRC_BROWSER_BROWSER_IMPL_H_
#define CEFCOMPAT_SRC_BROWSER_BROWSER_IMPL_H_

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/views/cef_browser_view.h"
#include "include/views/cef_browser_view_delegate.h"
#include "src/browser/frame_impl.h"
#include "src/browser/hang_monitor.h"

namespace cefcompat {

class BrowserImpl : public CefBrowser, public CefBrowserHost {
 public:
  // Main-frame navigation state behind OnBeforeBrowse; kept by
  // navigation_signals.cc, except |user_gesture|, which the navigation
  // policy in popups.cc records for the navigation under way.
  struct NavigationState {
    bool provisional = false;  // a main-frame load is starting
    bool redirected = false;
    // OnBeforeBrowse cancelled the load under way: however WebKit ends it
    // (it may have failed already), the load ends as aborted.
    bool cancelled = false;
    std::string checked_uri;    // last URI given to OnBeforeBrowse
    std::string committed_uri;  // URI of the current document
    bool user_gesture = false;  // the navigation came from a user gesture
  };

  // Popup bookkeeping between WebKit's decide-policy and create signals;
  // kept by popups.cc; browser_creation.cc takes |client| for the popup.
  struct PopupState {
    bool approved = false;        // OnBeforePopup agreed already
    CefRefPtr<CefClient> client;  // the client OnBeforePopup chose
  };

  // Makes the web view; |related| is the opener's view for popups. Only
  // browser_creation.cc makes browsers.
  BrowserImpl(CefRefPtr<CefClient> client,
              WebKitWebView* related,
              bool is_popup,
              cef_runtime_style_t runtime_style);
  ~BrowserImpl() override;

  static CefRefPtr<BrowserImpl> FromWebView(WebKitWebView* view);

  WebKitWebView* web_view() const { return web_view_; }
  CefRefPtr<CefClient> client() const { return client_; }
  bool closed() const { return closed_; }
  CefRefPtr<FrameImpl> main_frame() const { return main_frame_; }
  // The frame object of an iframe the web process named |id|; made once.
  CefRefPtr<FrameImpl> SubFrame(const std::string& id);
  NavigationState& navigation() { return navigation_; }
  PopupState& popup_state() { return popup_state_; }
  void set_opener_id(int id) { opener_id_ = id; }

  // The browser view that shows this browser, and that view's delegate;
  // null before the view is made and after it is gone.
  CefRefPtr<CefBrowserView> browser_view() const { return browser_view_; }
  CefRefPtr<CefBrowserViewDelegate> view_delegate() const {
    return view_delegate_;
  }
  // The hook of the view: it attaches itself when made and detaches in its
  // destructor, so the browser never keeps a pointer to a view that is gone.
  void AttachView(CefBrowserView* view, CefBrowserViewDelegate* delegate);
  void DetachView(CefBrowserView* view);

  // Tells the client that the browser exists (OnAfterCreated).
  void NotifyCreated();
  // Ends the browser: OnBeforeClose, then the web view goes.
  void Destroy();
  // The number of screen wake locks the current document holds.
  int wake_locks() const { return wake_locks_; }
  void SetWakeLocks(int count);
  // Loads |url| in the main frame.
  void LoadMainFrame(const std::string& url);
  // Element fullscreen, kept by fullscreen_signals.cc: whether an element of
  // the page is fullscreen, and whether the window was before it.
  void SetElementFullscreen(bool fullscreen, bool window_was_fullscreen);
  bool window_fullscreen_before() const { return window_fullscreen_before_; }
  // Starts watching that the web process answers (browser_creation.cc).
  void StartHangMonitor();
  // The web process is being ended because it stopped answering: its end is
  // reported as such (navigation_signals.cc takes the mark).
  void set_ended_as_hung(bool hung) { ended_as_hung_ = hung; }
  bool TakeEndedAsHung();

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
  static void OnTitle(WebKitWebView* view, GParamSpec*, BrowserImpl* browser);
  static void OnClose(WebKitWebView* view, BrowserImpl* browser);
  // The close signal of the view: the page agreed to close.
  void OnPageClosed();

  WebKitWebView* web_view_;  // strong reference (sunk)
  CefRefPtr<CefClient> client_;
  // Set and cleared by the view through AttachView/DetachView. Not owned:
  // the view holds this browser and its delegate, and detaches before it
  // goes. UI thread.
  CefBrowserView* browser_view_ = nullptr;
  CefBrowserViewDelegate* view_delegate_ = nullptr;
  CefRefPtr<FrameImpl> main_frame_;
  std::map<std::string, CefRefPtr<FrameImpl>> sub_frames_;
  const bool is_popup_;
  const cef_runtime_style_t runtime_style_;
  int opener_id_ = 0;

  // Closing: the page was asked (beforeunload), agreed, and the browser
  // ended.
  bool close_allowed_ = false;
  bool closed_ = false;

  NavigationState navigation_;
  PopupState popup_state_;
  int wake_locks_ = 0;  // screen wake locks of the current document
  bool element_fullscreen_ = false;
  bool window_fullscreen_before_ = false;
  std::unique_ptr<HangMonitor> hang_monitor_;  // null once closed
  bool ended_as_hung_ = false;

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_BROWSER_IMPL_H_
