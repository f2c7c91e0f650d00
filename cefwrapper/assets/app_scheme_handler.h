#ifndef CEFWRAPPER_ASSETS_APP_SCHEME_HANDLER_H_
#define CEFWRAPPER_ASSETS_APP_SCHEME_HANDLER_H_

#include "include/cef_scheme.h"

class WrapperApp;

// Makes one AppResourceHandler per request for app://localhost/.
//
// Threading: CEF calls Create on its IO thread.
class AppSchemeHandlerFactory : public CefSchemeHandlerFactory {
 public:
  explicit AppSchemeHandlerFactory(CefRefPtr<WrapperApp> app);

  // CefSchemeHandlerFactory methods:
  CefRefPtr<CefResourceHandler> Create(CefRefPtr<CefBrowser> browser,
                                       CefRefPtr<CefFrame> frame,
                                       const CefString& scheme_name,
                                       CefRefPtr<CefRequest> request) override;

 private:
  // Keeps the app (and its bundle) alive while CEF holds the factory.
  CefRefPtr<WrapperApp> app_;

  IMPLEMENT_REFCOUNTING(AppSchemeHandlerFactory);
};

// Registers the factory for scheme "app" and domain "localhost". UI thread.
void RegisterAppSchemeHandler(CefRefPtr<WrapperApp> app);

#endif  // CEFWRAPPER_ASSETS_APP_SCHEME_HANDLER_H_
