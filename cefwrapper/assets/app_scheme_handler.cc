/*
 * Ties the app's URL space to the wrapper app: registration gives CEF a factory that holds the
 * app, and the factory passes that app to the handlers it makes.
 */
#include "cefwrapper/assets/app_scheme_handler.h"

#include "cefwrapper/app_scheme_options.h"
#include "cefwrapper/assets/app_resource_handler.h"
#include "cefwrapper/wrapper_app.h"
#include "include/wrapper/cef_helpers.h"

AppSchemeHandlerFactory::AppSchemeHandlerFactory(CefRefPtr<WrapperApp> app)
    : app_(app) {}

CefRefPtr<CefResourceHandler> AppSchemeHandlerFactory::Create(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    const CefString& scheme_name,
    CefRefPtr<CefRequest> request) {
  CEF_REQUIRE_IO_THREAD();
  // A handler keeps one response's source and read position, so requests cannot share it.
  return new AppResourceHandler(app_);
}

void RegisterAppSchemeHandler(CefRefPtr<WrapperApp> app) {
  CefRegisterSchemeHandlerFactory(kAppScheme, kAppHost,
                                  new AppSchemeHandlerFactory(app));
}
