/*
 * Carries texts between a main frame's script and the browser process. Execute serves both page
 * functions: a sent text leaves at once as a process message, while a registered callback is
 * stored with its V8 context, because host texts arrive later, outside that script's call. They
 * enter through DeliverToPage or AdoptPendingTexts, and one queue keeps their order.
 */
#include "cefwrapper/wrapper_v8_handler.h"

#include <utility>

#include "cefwrapper/page_bridge.h"
#include "include/cef_task.h"
#include "include/wrapper/cef_helpers.h"

namespace {

// Delivers kept texts after the registering script has returned, so the page
// never gets a host text in the middle of its own script.
class DeliverPendingTask : public CefTask {
 public:
  explicit DeliverPendingTask(CefRefPtr<WrapperV8Handler> handler)
      : handler_(handler) {}
  void Execute() override { handler_->DeliverPendingTexts(); }

 private:
  CefRefPtr<WrapperV8Handler> handler_;
  IMPLEMENT_REFCOUNTING(DeliverPendingTask);
};

}  // namespace

WrapperV8Handler::WrapperV8Handler(CefRefPtr<CefFrame> frame) : frame_(frame) {}

bool WrapperV8Handler::Execute(const CefString& name,
                               CefRefPtr<CefV8Value> object,
                               const CefV8ValueList& arguments,
                               CefRefPtr<CefV8Value>& retval,
                               CefString& exception) {
  CEF_REQUIRE_RENDERER_THREAD();
  if (name == kSetMessageCallbackFunction) {
    if (arguments.size() == 1 && arguments[0]->IsFunction()) {
      callback_ = arguments[0];
      context_ = CefV8Context::GetCurrentContext();
      retval = CefV8Value::CreateBool(true);
      // The flag keeps a script that registers twice from posting two tasks. It takes
      // CefPostTask's result, so after a failed post the next registration tries again.
      if (!pending_texts_.empty() && !delivery_posted_) {
        delivery_posted_ =
            CefPostTask(TID_RENDERER, new DeliverPendingTask(this));
      }
    } else {
      retval = CefV8Value::CreateBool(false);
    }
    return true;
  }
  if (name == kSendMessageFunction) {
    if (arguments.size() == 1 && arguments[0]->IsString()) {
      SendToBrowser(arguments[0]->GetStringValue().ToString());
      retval = CefV8Value::CreateBool(true);
    } else {
      retval = CefV8Value::CreateBool(false);
    }
    return true;
  }
  return false;
}

void WrapperV8Handler::SendToBrowser(const std::string& text) {
  frame_->SendProcessMessage(PID_BROWSER,
                             CreateTextMessage(kReceivedMessageFromJs, text));
}

// If A waits for its posted task when B arrives, B is queued behind it although a callback exists,
// and the task then delivers A, B.
void WrapperV8Handler::DeliverToPage(const std::string& text) {
  // Keep the order: nothing overtakes texts that are still waiting.
  if (!callback_ || !pending_texts_.empty()) {
    pending_texts_.Push(text);
    return;
  }
  CallCallback(text);
}

void WrapperV8Handler::DeliverPendingTexts() {
  delivery_posted_ = false;
  // Both conditions are checked again for each text, since the callback is page script and may
  // register another one, which then gets the rest.
  while (callback_ && !pending_texts_.empty()) {
    CallCallback(pending_texts_.PopOldest());
  }
}

void WrapperV8Handler::AdoptPendingTexts(BoundedTextQueue texts) {
  pending_texts_.PrependOlder(std::move(texts));
  if (callback_ && !pending_texts_.empty() && !delivery_posted_) {
    delivery_posted_ = CefPostTask(TID_RENDERER, new DeliverPendingTask(this));
  }
}

BoundedTextQueue WrapperV8Handler::TakePendingTexts() {
  // Leaves an empty queue, so a delivery task still posted finds nothing to do.
  return std::exchange(pending_texts_, BoundedTextQueue());
}

void WrapperV8Handler::CallCallback(const std::string& text) {
  CefV8ValueList args;
  args.push_back(CefV8Value::CreateString(text));
  callback_->ExecuteFunctionWithContext(context_, nullptr, args);
}
