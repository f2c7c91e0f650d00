#ifndef CEFWRAPPER_WRAPPER_HANDLER_H_
#define CEFWRAPPER_WRAPPER_HANDLER_H_

#include <list>
#include <string>
#include <utility>

#include "cefwrapper/external_url_gate.h"
#include "cefwrapper/restart_limiter.h"
#include "cefwrapper/wrapper_permission_handler.h"
#include "include/cef_client.h"

class WrapperApp;

// The client of every browser of the program: keeps the browser list and
// ends the message loop after the last one, confines main-frame navigation to
// the app's URL space, hands new-window links to the desktop, shows an error
// page for failed loads, follows the page title and receives page messages.
//
// Threading: CEF calls every method on the UI thread; browsers_ and
// g_wrapper_handler are only touched there.
class WrapperHandler : public CefClient,
                       public CefDisplayHandler,
                       public CefLifeSpanHandler,
                       public CefLoadHandler,
                       public CefRequestHandler {
 public:
  // |app| is borrowed and outlives the handler.
  WrapperHandler(bool is_alloy_style, WrapperApp* app);
  ~WrapperHandler() override;

  // The live handler, or null when there is none.
  static WrapperHandler* GetInstance();

  // CefClient methods:
  CefRefPtr<CefDisplayHandler> GetDisplayHandler() override { return this; }
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefPermissionHandler> GetPermissionHandler() override {
    return permission_handler_;
  }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override;

  // CefDisplayHandler methods:
  void OnTitleChange(CefRefPtr<CefBrowser> browser,
                     const CefString& title) override;

  // CefLifeSpanHandler methods:
  bool OnBeforePopup(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      int popup_id,
      const CefString& target_url,
      const CefString& target_frame_name,
      CefLifeSpanHandler::WindowOpenDisposition target_disposition,
      bool user_gesture,
      const CefPopupFeatures& popupFeatures,
      CefWindowInfo& windowInfo,
      CefRefPtr<CefClient>& client,
      CefBrowserSettings& settings,
      CefRefPtr<CefDictionaryValue>& extra_info,
      bool* no_javascript_access) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  bool DoClose(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler methods:
  void OnLoadError(CefRefPtr<CefBrowser> browser,
                   CefRefPtr<CefFrame> frame,
                   ErrorCode errorCode,
                   const CefString& errorText,
                   const CefString& failedUrl) override;

  // CefRequestHandler methods:
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser,
                      CefRefPtr<CefFrame> frame,
                      CefRefPtr<CefRequest> request,
                      bool user_gesture,
                      bool is_redirect) override;
  bool OnRenderProcessUnresponsive(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefUnresponsiveProcessCallback> callback) override;
  void OnRenderProcessResponsive(CefRefPtr<CefBrowser> browser) override;
  void OnRenderProcessTerminated(CefRefPtr<CefBrowser> browser,
                                 TerminationStatus status,
                                 int error_code,
                                 const CefString& error_string) override;

  // X11 window properties (wrapper_handler_linux.cc). They use no handler
  // state. UI thread.
  void SetX11WindowTitle(CefRefPtr<CefBrowser> browser, const CefString& title);
  void SetX11WindowClass(CefRefPtr<CefBrowser> browser,
                         const std::string& name,
                         const std::string& id);

 private:
  // Loads a page of the handler's own (a data URL) into |frame|; the
  // main-frame navigation rule lets exactly that URL through.
  void LoadOwnPage(CefRefPtr<CefFrame> frame, const std::string& url);
  // After the page's process died: the start page (or, in a popup, its page)
  // again if |restart|, else the notice that the app stopped. Nothing if
  // the browser has closed since.
  void LoadAfterDeath(CefRefPtr<CefBrowser> browser, bool restart);
  // Ends the page's process if it still has not answered since
  // OnRenderProcessUnresponsive gave |callback|.
  void EndIfStillUnresponsive(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefUnresponsiveProcessCallback> callback);

  const bool is_alloy_style_;
  WrapperApp* const app_;  // borrowed
  // Live browsers in creation order; UI thread only.
  std::list<CefRefPtr<CefBrowser>> browsers_;
  CefRefPtr<WrapperPermissionHandler> permission_handler_;
  // Which new-window links go to the desktop; UI thread only.
  ExternalUrlGate external_url_gate_;
  // The last page of the handler's own; UI thread only.
  std::string own_page_url_;
  // Page processes that died recently; UI thread only.
  RestartLimiter restart_limiter_;
  // Browsers whose process does not answer, with the engine's callback;
  // UI thread only.
  std::list<std::pair<CefRefPtr<CefBrowser>,
                      CefRefPtr<CefUnresponsiveProcessCallback>>>
      unresponsive_;
  // Browsers whose process this handler ended because it stopped
  // answering, until its end is reported; UI thread only.
  std::list<CefRefPtr<CefBrowser>> ended_as_hung_;

  IMPLEMENT_REFCOUNTING(WrapperHandler);
};

// Starts the desktop's URL handler with |url| as its one argument, without
// waiting for it to end (external_url_linux.cc).
void OpenUrlExternally(const std::string& url);

#endif  // CEFWRAPPER_WRAPPER_HANDLER_H_
