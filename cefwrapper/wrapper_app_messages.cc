// Page-message dispatch of WrapperApp: page texts in, host texts out.

#include <algorithm>
#include <cstdio>
#include <deque>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "cefwrapper/json_util.h"
#include "cefwrapper/page_bridge.h"
#include "cefwrapper/wrapper_app.h"
#include "include/cef_task.h"
#include "include/views/cef_display.h"

// Takes the texts that other threads left in the bounded queue over to the
// UI thread. Holds a reference to the app so that it never reaches a freed
// object.
class WrapperApp::PageTextDrainTask : public CefTask {
 public:
  explicit PageTextDrainTask(CefRefPtr<WrapperApp> app) : app_(app) {}

  void Execute() override {
    {
      std::lock_guard<std::mutex> lock(app_->pending_lock_);
      app_->drain_posted_ = false;
    }
    app_->FlushPendingPageTexts();
  }

 private:
  CefRefPtr<WrapperApp> app_;

  IMPLEMENT_REFCOUNTING(PageTextDrainTask);
};

void WrapperApp::HandlePageMessage(const std::string& text) {
  nlohmann::json message;
  try {
    message = nlohmann::json::parse(text, nullptr, true, false);
  } catch (const std::exception&) {
    // Written with its length: the text may hold NUL characters.
    fputs("Error: received invalid message from JavaScript: ", stderr);
    fwrite(text.data(), 1, text.size(), stderr);
    fputc('\n', stderr);
    return;
  }

  const std::string type = GetJsonString(message, "type", "");
  if (type == "wrapper-init") {
    SendWrapperInitResponse();
  } else if (type == "set-fullscreen") {
    if (window_) {
      window_->SetFullscreen(GetJsonBool(message, "fullscreen", false));
    }
  } else if (type == "set-window-position") {
    const int x = GetJsonInt(message, "windowX", 0);
    const int y = GetJsonInt(message, "windowY", 0);
    if (window_) {
      window_->SetPosition(CefPoint(x, y));
    }
  } else if (type == "set-window-size") {
    const int width = GetJsonInt(message, "windowWidth", 0);
    const int height = GetJsonInt(message, "windowHeight", 0);
    if (window_ && width != 0 && height != 0) {
      window_->SetSize(LimitToWorkArea(CefSize(width, height)));
    }
  } else if (type == "extension-message") {
    if (extension_manager_) {
      extension_manager_->HandleExtensionMessage(message);
    }
  } else {
    fputs("Error: unexpected JavaScript message type: \"", stderr);
    fwrite(type.data(), 1, type.size(), stderr);
    fputs("\"\n", stderr);
  }
}

CefSize WrapperApp::LimitToWorkArea(const CefSize& size) const {
  // A page asking for more than the monitor shows (30000 x 30000 was seen)
  // would only make the engine allocate surfaces nobody sees.
  CefRefPtr<CefDisplay> display = window_->GetDisplay();
  if (!display) {
    return size;
  }
  const CefRect area = display->GetWorkArea();
  return CefSize(std::min(size.width, area.width),
                 std::min(size.height, area.height));
}

void WrapperApp::SendWrapperInitResponse() {
  nlohmann::json ids = nlohmann::json::array();
  if (extension_manager_) {
    for (const std::string& id :
         extension_manager_->GetRegisteredComponentIds()) {
      ids.push_back(id);
    }
  }
  nlohmann::json response = nlohmann::json::object();
  response["type"] = "wrapper-init-response";
  response["registeredComponentIds"] = std::move(ids);
  SendJsonToPage(response);
}

void WrapperApp::SendJsonToPage(const nlohmann::json& message) {
  std::string text;
  try {
    // Compact, raw UTF-8, strict about invalid UTF-8.
    text =
        message.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const std::exception&) {
    // A component id that is not UTF-8 can't be written as JSON; the answer
    // is dropped rather than sent malformed.
    fputs("Error: unable to encode message for JavaScript\n", stderr);
    return;
  }
  SendMessageToPage(text);
}

void WrapperApp::SendMessageToPage(const std::string& text) {
  if (shutting_down_) {
    return;
  }
  if (std::this_thread::get_id() == ui_thread_id_) {
    SendMessageToPageOnUiThread(text);
    return;
  }
  // Browser views may only be used on the UI thread. The texts wait for it
  // in the bounded queue, so that an extension sending faster than the UI
  // thread takes them (or while it is busy) drops its oldest texts instead
  // of growing without end; one task takes them all over.
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(pending_lock_);
    pending_page_texts_.Push(text);
    post = !drain_posted_;
    drain_posted_ = true;
  }
  if (post && !CefPostTask(TID_UI, new PageTextDrainTask(this))) {
    // CEF isn't running (yet): the flush after start-up takes them.
    std::lock_guard<std::mutex> lock(pending_lock_);
    drain_posted_ = false;
  }
}

void WrapperApp::SendMessageToPageOnUiThread(const std::string& text) {
  if (shutting_down_) {
    return;
  }
  CefRefPtr<CefFrame> frame = GetMainFrame();
  if (!frame) {
    // No browser yet: keep the text until the main frame exists.
    KeepPageText(text);
    return;
  }
  FlushPendingPageTexts();
  SendProcessMessage(frame, text);
}

void WrapperApp::FlushPendingPageTexts() {
  if (shutting_down_) {
    return;
  }
  CefRefPtr<CefFrame> frame = GetMainFrame();
  if (!frame) {
    return;
  }
  std::deque<std::string> texts;
  {
    std::lock_guard<std::mutex> lock(pending_lock_);
    texts = pending_page_texts_.TakeAll();
  }
  for (const std::string& text : texts) {
    SendProcessMessage(frame, text);
  }
}

void WrapperApp::KeepPageText(const std::string& text) {
  std::lock_guard<std::mutex> lock(pending_lock_);
  pending_page_texts_.Push(text);
}

CefRefPtr<CefFrame> WrapperApp::GetMainFrame() const {
  if (!browser_view_) {
    return nullptr;
  }
  CefRefPtr<CefBrowser> browser = browser_view_->GetBrowser();
  if (!browser) {
    return nullptr;
  }
  return browser->GetMainFrame();
}

// static
void WrapperApp::SendProcessMessage(CefRefPtr<CefFrame> frame,
                                    const std::string& text) {
  frame->SendProcessMessage(PID_RENDERER,
                            CreateTextMessage(kSendMessageToJs, text));
}

void SendToPage(const char* text) {
  WrapperApp* app = g_wrapper_app;
  if (!app || !text) {
    return;
  }
  app->SendMessageToPage(std::string(text));
}
