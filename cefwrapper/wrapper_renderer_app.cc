#include "cefwrapper/wrapper_renderer_app.h"

#include <utility>

#include "cefwrapper/app_scheme_options.h"

namespace {

const char kSendMessageToJs[] = "send_message_to_js";
const char* const kPageFunctions[] = {"n6_linux_cef_sendmessage",
                                      "n6_linux_cef_set_message_callback"};

}  // namespace

void WrapperRendererApp::OnRegisterCustomSchemes(
    CefRawPtr<CefSchemeRegistrar> registrar) {
  registrar->AddCustomScheme(kAppScheme, AppSchemeOptions);
}

void WrapperRendererApp::OnContextCreated(CefRefPtr<CefBrowser> browser,
                                          CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefV8Context> context) {
  if (!frame->IsMain())
    return;  // sub-frames get neither function
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  if (!v8_handler_) {
    v8_handler_ = new WrapperV8Handler(frame);
    v8_handler_->AdoptPendingTexts(std::move(pending_texts_));
    pending_texts_.clear();
  }
  for (const char* name : kPageFunctions) {
    global->SetValue(name, CefV8Value::CreateFunction(name, v8_handler_),
                     V8_PROPERTY_ATTRIBUTE_NONE);
  }
}

void WrapperRendererApp::OnContextReleased(CefRefPtr<CefBrowser> browser,
                                           CefRefPtr<CefFrame> frame,
                                           CefRefPtr<CefV8Context> context) {
  if (!frame->IsMain() || !v8_handler_)
    return;
  // Texts the document never took wait for the next one's callback.
  std::deque<std::string> undelivered = v8_handler_->TakePendingTexts();
  for (auto& text : pending_texts_)
    undelivered.push_back(std::move(text));
  pending_texts_ = std::move(undelivered);
  while (pending_texts_.size() > kMaxKeptTexts)
    pending_texts_.pop_front();
  v8_handler_ = nullptr;
}

void WrapperRendererApp::KeepText(std::string text) {
  pending_texts_.push_back(std::move(text));
  if (pending_texts_.size() > kMaxKeptTexts)
    pending_texts_.pop_front();
}

bool WrapperRendererApp::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefProcessId source_process,
    CefRefPtr<CefProcessMessage> message) {
  if (message->GetName() != kSendMessageToJs)
    return false;
  CefRefPtr<CefListValue> args = message->GetArgumentList();
  std::string text;
  if (args && args->GetSize() > 0 && args->GetType(0) == VTYPE_STRING)
    text = args->GetString(0).ToString();
  if (v8_handler_)
    v8_handler_->DeliverToPage(text);
  else
    KeepText(std::move(text));
  return true;
}
