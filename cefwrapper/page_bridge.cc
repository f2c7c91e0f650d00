// Building and reading the page bridge's process messages.
#include "cefwrapper/page_bridge.h"

#include "include/cef_values.h"

CefRefPtr<CefProcessMessage> CreateTextMessage(const std::string& name,
                                               const std::string& text) {
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
  message->GetArgumentList()->SetString(0, text);
  return message;
}

std::string GetTextArgument(CefRefPtr<CefProcessMessage> message) {
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  // Size and type are checked before the read, so a message without arguments gives the same empty
  // string as one carrying an empty text; callers can't tell the two apart.
  if (args && args->GetSize() > 0 && args->GetType(0) == VTYPE_STRING) {
    return args->GetString(0).ToString();
  }
  return std::string();
}
