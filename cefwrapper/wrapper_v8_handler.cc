#include "cefwrapper/wrapper_v8_handler.h"

#include <utility>

#include "include/cef_process_message.h"
#include "include/cef_task.h"

namespace {

const char kSendMessage[] = "n6_linux_cef_sendmessage";
const char kSetMessageCallback[] = "n6_linux_cef_set_message_callback";
const char kReceivedMessageFromJs[] = "received_message_from_js";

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
  if (name == kSetMessageCallback) {
    if (arguments.size() == 1 && arguments[0]->IsFunction()) {
      callback_ = arguments[0];
      context_ = CefV8Context::GetCurrentContext();
      retval = CefV8Value::CreateBool(true);
      if (!pending_texts_.empty() && !delivery_posted_) {
        delivery_posted_ =
            CefPostTask(TID_RENDERER, new DeliverPendingTask(this));
      }
    } else {
      retval = CefV8Value::CreateBool(false);
    }
    return true;
  }
  if (name == kSendMessage) {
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
  CefRefPtr<CefProcessMessage> message =
      CefProcessMessage::Create(kReceivedMessageFromJs);
  message->GetArgumentList()->SetString(0, text);
  frame_->SendProcessMessage(PID_BROWSER, message);
}

void WrapperV8Handler::DeliverToPage(const std::string& text) {
  // Keep the order: nothing overtakes texts that are still waiting.
  if (!callback_ || !pending_texts_.empty()) {
    pending_texts_.push_back(text);
    if (pending_texts_.size() > kMaxKeptTexts)
      pending_texts_.pop_front();
    return;
  }
  CallCallback(text);
}

void WrapperV8Handler::DeliverPendingTexts() {
  delivery_posted_ = false;
  while (callback_ && !pending_texts_.empty()) {
    std::string text = std::move(pending_texts_.front());
    pending_texts_.pop_front();
    CallCallback(text);
  }
}

void WrapperV8Handler::AdoptPendingTexts(std::deque<std::string> texts) {
  for (auto it = texts.rbegin(); it != texts.rend(); ++it)
    pending_texts_.push_front(std::move(*it));
  if (callback_ && !pending_texts_.empty() && !delivery_posted_) {
    delivery_posted_ = CefPostTask(TID_RENDERER, new DeliverPendingTask(this));
  }
}

std::deque<std::string> WrapperV8Handler::TakePendingTexts() {
  std::deque<std::string> texts;
  texts.swap(pending_texts_);
  return texts;
}

void WrapperV8Handler::CallCallback(const std::string& text) {
  CefV8ValueList args;
  args.push_back(CefV8Value::CreateString(text));
  callback_->ExecuteFunctionWithContext(context_, nullptr, args);
}
