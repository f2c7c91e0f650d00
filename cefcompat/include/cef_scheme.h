// Custom scheme registration and handler factories.
#ifndef CEF_INCLUDE_CEF_SCHEME_H_
#define CEF_INCLUDE_CEF_SCHEME_H_
#pragma once

#include "include/cef_base.h"
#include "include/cef_browser.h"
#include "include/cef_frame.h"
#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"

// Connects URL schemes with application code that answers their requests. A CefSchemeRegistrar
// declares a custom scheme, and a factory is then registered for a scheme and domain. For a
// matching request, the factory's Create() supplies the resource handler.
class CefSchemeHandlerFactory;

bool CefRegisterSchemeHandlerFactory(
    const CefString& scheme_name,
    const CefString& domain_name,
    CefRefPtr<CefSchemeHandlerFactory> factory);

bool CefClearSchemeHandlerFactories();

// Not reference counted, so it must not be kept in a CefRefPtr.
class CefSchemeRegistrar : public CefBaseScoped {
 public:
  virtual bool AddCustomScheme(const CefString& scheme_name, int options) = 0;
};

class CefSchemeHandlerFactory : public virtual CefBaseRefCounted {
 public:
  // In CEF, returning null leaves the request to the default handling.
  virtual CefRefPtr<CefResourceHandler> Create(
      CefRefPtr<CefBrowser> browser,
      CefRefPtr<CefFrame> frame,
      const CefString& scheme_name,
      CefRefPtr<CefRequest> request) = 0;
};

#endif  // CEF_INCLUDE_CEF_SCHEME_H_
