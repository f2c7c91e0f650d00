// The page bridge's names and its one process-message shape, shared by the
// browser process (WrapperHandler, WrapperApp) and the web process
// (WrapperRendererApp, WrapperV8Handler), so both ends spell them once.
#ifndef CEFWRAPPER_PAGE_BRIDGE_H_
#define CEFWRAPPER_PAGE_BRIDGE_H_

#include <string>

#include "include/cef_process_message.h"

// Process message carrying one page text to the browser process.
inline constexpr char kReceivedMessageFromJs[] = "received_message_from_js";
// Process message carrying one host text to the page's renderer.
inline constexpr char kSendMessageToJs[] = "send_message_to_js";

// The page's two global functions, in the order they are installed.
inline constexpr char kSendMessageFunction[] = "n6_linux_cef_sendmessage";
inline constexpr char kSetMessageCallbackFunction[] =
    "n6_linux_cef_set_message_callback";

// A bridge message |name| whose argument 0 is |text|.
CefRefPtr<CefProcessMessage> CreateTextMessage(const std::string& name,
                                               const std::string& text);

// Argument 0 of |message| as UTF-8 text; empty when it is absent or not a
// string.
std::string GetTextArgument(CefRefPtr<CefProcessMessage> message);

#endif  // CEFWRAPPER_PAGE_BRIDGE_H_
