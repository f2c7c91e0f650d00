// See process_environment.h.

#include "src/browser/process_environment.h"

#include <stdlib.h>

#include <cstring>

namespace cefcompat {

const char kInspectorServerVariable[] = "WEBKIT_INSPECTOR_HTTP_SERVER";
const char kMediaProtocolsVariable[] = "WEBKIT_GST_ALLOWED_URI_PROTOCOLS";

namespace {

// An inspector address no server can listen on; WebKit never sees it, as
// CefInitialize replaces or drops it before the web context is made.
const char kInspectorPlaceholder[] = "";
// What WebKit's media player takes anyway.
const char kMediaProtocolsPlaceholder[] = "http,https,blob";

bool g_inspector_reserved = false;  // written before any thread

}  // namespace

void ReserveEnvironment() {
  if (!getenv(kInspectorServerVariable)) {
    setenv(kInspectorServerVariable, kInspectorPlaceholder, 0);
    g_inspector_reserved = true;
  }
  setenv(kMediaProtocolsVariable, kMediaProtocolsPlaceholder, 0);
}

void SetEnvironmentValue(const char* name, const std::string& value) {
  setenv(name, value.c_str(), 1);
}

void DropInspectorPlaceholder() {
  const char* value = getenv(kInspectorServerVariable);
  if (g_inspector_reserved && value &&
      strcmp(value, kInspectorPlaceholder) == 0) {
    unsetenv(kInspectorServerVariable);  // moves entries down, frees nothing
  }
}

}  // namespace cefcompat
