#include "src/renderer/cross_origin_isolation.h"

#include <glib.h>

#include <algorithm>

#include "include/base/cef_logging.h"

namespace cefcompat {

namespace {

// "scheme://authority" of |uri| with the scheme in lower case; empty when
// |uri| has no authority.
std::string OriginOf(const std::string& uri) {
  const size_t separator = uri.find("://");
  if (separator == std::string::npos || separator == 0) {
    return std::string();
  }
  const size_t end = uri.find_first_of("/?#", separator + 3);
  std::string origin = uri.substr(0, end);
  std::transform(origin.begin(), origin.begin() + separator, origin.begin(),
                 [](unsigned char c) { return g_ascii_tolower(c); });
  return origin;
}

}  // namespace

void EnableSharedArrayBuffer() {
  // The user's value, whatever it is, has been applied by JavaScriptCore
  // itself. The variable is only read: web processes write no environment.
  if (g_getenv(kSharedArrayBufferVariable)) {
    return;
  }
  if (!jsc_options_set_boolean("useSharedArrayBuffer", TRUE)) {
    LOG(WARNING) << "JavaScriptCore has no option useSharedArrayBuffer";
  }
}

bool IsIsolatedDocument(const std::string& page_uri,
                        const std::string& frame_uri,
                        const std::vector<std::string>& isolated_schemes) {
  const std::string origin = OriginOf(page_uri);
  if (origin.empty() || OriginOf(frame_uri) != origin) {
    return false;
  }
  const std::string scheme = origin.substr(0, origin.find("://"));
  return std::find(isolated_schemes.begin(), isolated_schemes.end(), scheme) !=
         isolated_schemes.end();
}

void ReportCrossOriginIsolated(JSCContext* context) {
  // An accessor like the engine's own, on the window itself.
  JSCValue* result = jsc_context_evaluate(
      context,
      "Object.defineProperty(window, 'crossOriginIsolated', {"
      " get() { return true; }, configurable: true, enumerable: true });",
      -1);
  if (result) {
    g_object_unref(result);
  }
  jsc_context_clear_exception(context);
}

}  // namespace cefcompat
