/*
 * Registers the app scheme and links a page's main frame to host texts sent from the browser
 * process. A main-frame context gets a handler and the two page functions; its release drops that
 * handler. Incoming texts go to the handler while there is one and otherwise wait in
 * pending_texts_, which the next handler adopts, so a text can outlive the document it first
 * reached.
 */
#include "cefwrapper/wrapper_renderer_app.h"

#include <utility>

#include "cefwrapper/app_scheme_options.h"
#include "cefwrapper/page_bridge.h"
#include "include/wrapper/cef_helpers.h"

namespace {

const char* const kPageFunctions[] = {kSendMessageFunction,
                                      kSetMessageCallbackFunction};

}  // namespace

void WrapperRendererApp::OnRegisterCustomSchemes(
    CefRawPtr<CefSchemeRegistrar> registrar) {
  // The process's main thread, before CEF's threads exist: nothing to assert.
  registrar->AddCustomScheme(kAppScheme, AppSchemeOptions);
}

void WrapperRendererApp::OnContextCreated(CefRefPtr<CefBrowser> browser,
                                          CefRefPtr<CefFrame> frame,
                                          CefRefPtr<CefV8Context> context) {
  CEF_REQUIRE_RENDERER_THREAD();
  if (!frame->IsMain()) {
    return;  // sub-frames get neither function
  }
  CefRefPtr<CefV8Value> global = context->GetGlobal();
  // Adoption comes before the functions are installed, so earlier texts are already queued when
  // script can first register a callback.
  if (!v8_handler_) {
    v8_handler_ = new WrapperV8Handler(frame);
    v8_handler_->AdoptPendingTexts(
        std::exchange(pending_texts_, BoundedTextQueue()));
  }
  for (const char* name : kPageFunctions) {
    global->SetValue(name, CefV8Value::CreateFunction(name, v8_handler_),
                     V8_PROPERTY_ATTRIBUTE_NONE);
  }
}

void WrapperRendererApp::OnContextReleased(CefRefPtr<CefBrowser> browser,
                                           CefRefPtr<CefFrame> frame,
                                           CefRefPtr<CefV8Context> context) {
  CEF_REQUIRE_RENDERER_THREAD();
  if (!frame->IsMain() || !v8_handler_) {
    return;
  }
  // Texts the document never took wait for the next one's callback.
  pending_texts_.PrependOlder(v8_handler_->TakePendingTexts());
  // Dropped only after its texts are taken back. If A and B were waiting here and C arrives before
  // the next context, the next handler adopts A, B, C.
  v8_handler_ = nullptr;
}

bool WrapperRendererApp::OnProcessMessageReceived(
    CefRefPtr<CefBrowser> browser,
    CefRefPtr<CefFrame> frame,
    CefProcessId source_process,
    CefRefPtr<CefProcessMessage> message) {
  CEF_REQUIRE_RENDERER_THREAD();
  if (message->GetName() != kSendMessageToJs) {
    return false;
  }
  std::string text = GetTextArgument(message);
  if (v8_handler_) {
    v8_handler_->DeliverToPage(text);
  } else {
    pending_texts_.Push(std::move(text));
  }
  return true;
}
