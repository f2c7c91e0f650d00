// Browsers are made here, main and popup alike (CreateBrowser); the web
// view's signals go to the file of their role.

#include "src/browser/browser_creation.h"

#include <string>

#include "include/views/cef_window.h"
#include "include/wrapper/cef_helpers.h"
#include "src/browser/browser_globals.h"
#include "src/browser/browser_view_impl.h"
#include "src/browser/fullscreen_signals.h"
#include "src/browser/history_signals.h"
#include "src/browser/navigation_signals.h"
#include "src/browser/page_messages.h"
#include "src/browser/permission_bridge.h"
#include "src/browser/popups.h"

namespace cefcompat {

namespace {

// Makes a browser and its browser view; |opener| is null for the program's
// own browsers. The view's delegate hears OnBrowserCreated for those only,
// as before OnAfterCreated.
CefRefPtr<BrowserViewImpl> CreateBrowser(
    CefRefPtr<CefClient> client,
    BrowserImpl* opener,
    cef_runtime_style_t runtime_style,
    CefRefPtr<CefBrowserViewDelegate> delegate) {
  WebKitWebView* related = opener ? opener->web_view() : nullptr;
  CefRefPtr<BrowserImpl> browser =
      new BrowserImpl(client, related, opener != nullptr, runtime_style);
  if (opener) {
    browser->set_opener_id(opener->GetIdentifier());
  }
  ConnectNavigationSignals(browser.get());
  ConnectPopupSignals(browser.get(), CreatePopupBrowser);
  ConnectPageMessages(browser.get());
  ConnectPermissionSignals(browser.get());
  ConnectFullscreenSignals(browser.get());
  ConnectHistorySignals(browser->web_view());
  browser->StartHangMonitor();
  CefRefPtr<BrowserViewImpl> view = new BrowserViewImpl(browser, delegate);
  if (!opener && delegate) {
    delegate->OnBrowserCreated(view, browser);
  }
  browser->NotifyCreated();
  return view;
}

// The default delegate for popup windows that nobody else made.
class PopupWindowDelegate : public CefWindowDelegate {
 public:
  explicit PopupWindowDelegate(CefRefPtr<CefBrowserView> view) : view_(view) {}

  void OnWindowCreated(CefRefPtr<CefWindow> window) override {
    window->AddChildView(view_);
    window->Show();
    view_->RequestFocus();
  }
  void OnWindowDestroyed(CefRefPtr<CefWindow> window) override {
    view_ = nullptr;
  }
  bool CanClose(CefRefPtr<CefWindow> window) override {
    CefRefPtr<CefBrowser> browser = view_ ? view_->GetBrowser() : nullptr;
    return !browser || browser->GetHost()->TryCloseBrowser();
  }
  CefSize GetPreferredSize(CefRefPtr<CefView> view) override {
    return CefSize(800, 600);
  }

 private:
  CefRefPtr<CefBrowserView> view_;
  IMPLEMENT_REFCOUNTING(PopupWindowDelegate);
};

// A popup's view until it is shown.
struct PendingPopup {
  CefRefPtr<BrowserImpl> opener;
  CefRefPtr<BrowserViewImpl> popup_view;
  CefRefPtr<CefBrowserViewDelegate> opener_delegate;

  // Shows the popup once: through the opener's delegate, or in a window
  // of its own when the delegate does not take it.
  void Show() {
    if (!popup_view) {
      return;
    }
    CefRefPtr<BrowserViewImpl> view = popup_view;
    popup_view = nullptr;
    bool handled = false;
    CefRefPtr<CefBrowserView> opener_view = opener->browser_view();
    if (opener_delegate && opener_view) {
      handled =
          opener_delegate->OnPopupBrowserViewCreated(opener_view, view, false);
    }
    if (!handled) {
      CefWindow::CreateTopLevelWindow(new PopupWindowDelegate(view));
    }
  }
};

}  // namespace

CefRefPtr<BrowserImpl> CreatePopupBrowser(BrowserImpl* b,
                                          WebKitWebView* related,
                                          const char* url) {
  CefRefPtr<CefBrowserViewDelegate> opener_delegate = b->view_delegate();
  CefRefPtr<CefClient> client =
      b->popup_state().client ? b->popup_state().client : b->client();
  b->popup_state().client = nullptr;
  CefRefPtr<CefBrowserViewDelegate> popup_delegate;
  if (opener_delegate) {
    popup_delegate = opener_delegate->GetDelegateForPopupBrowserView(
        b->browser_view(), CefBrowserSettings(), client, false);
  }
  CefRefPtr<BrowserViewImpl> popup_view =
      CreateBrowser(client, b, b->GetRuntimeStyle(), popup_delegate);
  CefRefPtr<BrowserImpl> popup = popup_view->browser_impl();
  PendingPopup* pending = new PendingPopup{b, popup_view, opener_delegate};
  if (!related) {
    pending->Show();
    delete pending;
    if (url) {
      popup->LoadMainFrame(url);
    }
    return popup;
  }
  // WebKit has the popup's features only when it is ready to show.
  g_signal_connect_data(
      popup->web_view(), "ready-to-show",
      G_CALLBACK(+[](WebKitWebView*, gpointer data) {
        static_cast<PendingPopup*>(data)->Show();
      }),
      pending,
      +[](gpointer data, GClosure*) {
        delete static_cast<PendingPopup*>(data);
      },
      static_cast<GConnectFlags>(0));
  return popup;
}

}  // namespace cefcompat

// static
CefRefPtr<CefBrowserView> CefBrowserView::CreateBrowserView(
    CefRefPtr<CefClient> client,
    const CefString& url,
    const CefBrowserSettings& settings,
    CefRefPtr<CefDictionaryValue> extra_info,
    CefRefPtr<CefRequestContext> request_context,
    CefRefPtr<CefBrowserViewDelegate> delegate) {
  CEF_REQUIRE_UI_THREAD();
  if (!cefcompat::Globals().initialized) {
    return nullptr;
  }
  cef_runtime_style_t style =
      delegate ? delegate->GetBrowserRuntimeStyle() : CEF_RUNTIME_STYLE_DEFAULT;
  if (style == CEF_RUNTIME_STYLE_DEFAULT) {
    style = CEF_RUNTIME_STYLE_CHROME;
  }
  CefRefPtr<cefcompat::BrowserViewImpl> view =
      cefcompat::CreateBrowser(client, nullptr, style, delegate);
  std::string target = url;
  if (!target.empty()) {
    view->browser_impl()->LoadMainFrame(target);
  }
  return view;
}
