// See process_environment.h.

#include "src/browser/process_environment.h"

#include <stdlib.h>

#include <cstring>

namespace cefcompat {

const char kInspectorServerVariable[] = "WEBKIT_INSPECTOR_HTTP_SERVER";
const char kMediaProtocolsVariable[] = "WEBKIT_GST_ALLOWED_URI_PROTOCOLS";
const char kDisableDmabufVariable[] = "WEBKIT_DISABLE_DMABUF_RENDERER";
const char kDisableCompositingVariable[] = "WEBKIT_DISABLE_COMPOSITING_MODE";

namespace {

// An inspector address no server can listen on; WebKit never sees it, as
// CefInitialize replaces or drops it before the web context is made.
const char kInspectorPlaceholder[] = "";
// What WebKit's media player takes anyway.
const char kMediaProtocolsPlaceholder[] = "http,https,blob";

// Written before any thread.
bool g_inspector_reserved = false;
bool g_dmabuf_reserved = false;
bool g_user_set_dmabuf = false;
bool g_user_set_compositing = false;

}  // namespace

void ReserveEnvironment() {
  if (!getenv(kInspectorServerVariable)) {
    setenv(kInspectorServerVariable, kInspectorPlaceholder, 0);
    g_inspector_reserved = true;
  }
  setenv(kMediaProtocolsVariable, kMediaProtocolsPlaceholder, 0);
  g_user_set_compositing = getenv(kDisableCompositingVariable) != nullptr;
  g_user_set_dmabuf = getenv(kDisableDmabufVariable) != nullptr;
  if (!g_user_set_dmabuf) {
    // Removed again in CefInitialize where the renderer may be used.
    setenv(kDisableDmabufVariable, "1", 0);
    g_dmabuf_reserved = true;
  }
}

bool UserSetDisableDmabuf() {
  return g_user_set_dmabuf;
}

bool UserSetDisableCompositing() {
  return g_user_set_compositing;
}

void SetDmabufRendererDisabled(bool disabled) {
  if (g_dmabuf_reserved && !disabled) {
    unsetenv(kDisableDmabufVariable);  // moves entries down, frees nothing
    g_dmabuf_reserved = false;
  }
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
