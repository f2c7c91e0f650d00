// Answers one WebKit URI scheme request with a CEF resource handler: the
// request as a CefRequest, the handler driven by a ResourceJob, its
// response headers and body (a body stream) handed back to WebKit.
#ifndef CEFCOMPAT_SRC_BROWSER_SCHEME_REQUEST_H_
#define CEFCOMPAT_SRC_BROWSER_SCHEME_REQUEST_H_

#include <webkit2/webkit2.h>

#include "include/cef_scheme.h"

namespace cefcompat {

// Answers |request| through a handler from |factory|; fails it when
// |factory| is null or makes no handler. UI thread; the factory and the
// handler run on the IO thread.
void AnswerSchemeRequest(WebKitURISchemeRequest* request,
                         CefRefPtr<CefSchemeHandlerFactory> factory);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_SCHEME_REQUEST_H_
