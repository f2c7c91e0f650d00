// The browser process runs no page script: as in CEF, script values and
// contexts cannot be made there, so these report none. (The program's
// renderer classes are linked into the executable too.)

#include "include/cef_v8.h"

// static
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  return nullptr;
}

// static
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  return nullptr;
}

// static
bool CefV8Context::InContext() {
  return false;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  return nullptr;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  return nullptr;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  return nullptr;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
  return nullptr;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
  return nullptr;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  return nullptr;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  return nullptr;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(
    const CefString& name,
    CefRefPtr<CefV8Handler> handler) {
  return nullptr;
}
