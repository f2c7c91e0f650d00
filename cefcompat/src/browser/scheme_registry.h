// The registry of scheme handler factories (CefRegisterSchemeHandlerFactory)
// and the registration of their schemes with WebKit's web context, whose
// requests go to the factory registered for their scheme and host.
#ifndef CEFCOMPAT_SRC_BROWSER_SCHEME_REGISTRY_H_
#define CEFCOMPAT_SRC_BROWSER_SCHEME_REGISTRY_H_

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "include/cef_scheme.h"
#include "src/browser/browser_globals.h"

namespace cefcompat {

// Registers the custom schemes and the schemes of the factories so far with
// |context|. UI thread.
void InstallSchemeHandlers(WebKitWebContext* context);

// The factory registered for |scheme| (any case) and the host of |url|,
// else the one for |scheme| and any domain; null if there is none. UI or IO
// thread.
CefRefPtr<CefSchemeHandlerFactory> FindSchemeHandlerFactory(
    const std::string& scheme,
    const char* url);

// The custom schemes of |custom_schemes| that |list| names (separated by
// commas, any case), in lower case, each once, in the order of |list|.
std::vector<std::string> CustomSchemesIn(
    const std::string& list,
    const std::vector<SchemeInfo>& custom_schemes);

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_BROWSER_SCHEME_REGISTRY_H_
