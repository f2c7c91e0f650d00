// Renderer side of the test program: compat_send(text),
// compat_set_callback(fn) and compat_browser_state() in main frames; "to_page"
// messages reach the callback.

#include <string>

#include "include/cef_app.h"
#include "include/cefcompat_renderer_entry.h"

namespace {

// Connects page script to the browser process. When a main frame's context appears, the app, which
// is its own render process handler, puts a fresh V8 handler behind the global functions. Script
// calls then arrive in Execute, which sends text out as "to_browser" messages or keeps a callback.
// A "to_page" message takes the opposite path, through the app to Deliver, and is dropped unless
// script has registered a callback first.
class TestV8Handler : public CefV8Handler {
 public:
  explicit TestV8Handler(CefRefPtr<CefFrame> frame) : frame_(frame) {}

  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override {
    if (name == "compat_browser_state") {
      // What the renderer's CefBrowser says of its page.
      CefRefPtr<CefBrowser> browser = frame_->GetBrowser();
      std::string state = std::string("loading=") +
                          (browser->IsLoading() ? "1" : "0") +
                          " back=" + (browser->CanGoBack() ? "1" : "0") +
                          " forward=" + (browser->CanGoForward() ? "1" : "0");
      retval = CefV8Value::CreateString(state);
      return true;
    }
    // Wrong use is reported to script as false, not as an exception: compat_send(5) has the right
    // count but no string, so it ends in the last branch.
    bool ok = arguments.size() == 1;
    if (name == "compat_send" && ok && arguments[0]->IsString()) {
      CefRefPtr<CefProcessMessage> m = CefProcessMessage::Create("to_browser");
      m->GetArgumentList()->SetString(0, arguments[0]->GetStringValue());
      frame_->SendProcessMessage(PID_BROWSER, m);
    } else if (name == "compat_set_callback" && ok &&
               arguments[0]->IsFunction()) {
      callback_ = arguments[0];
      // Kept with the function because Deliver runs from a process message, when no script context
      // is entered.
      context_ = CefV8Context::GetCurrentContext();
    } else {
      ok = false;
    }
    retval = CefV8Value::CreateBool(ok);
    return true;
  }

  void Deliver(const std::string& text) {
    if (callback_ && context_) {
      CefV8ValueList args;
      args.push_back(CefV8Value::CreateString(text));
      callback_->ExecuteFunctionWithContext(context_, nullptr, args);
    }
  }

 private:
  CefRefPtr<CefFrame> frame_;
  CefRefPtr<CefV8Value> callback_;
  CefRefPtr<CefV8Context> context_;
  IMPLEMENT_REFCOUNTING(TestV8Handler);
};

// Holds one handler at a time, the one made for the latest main frame context.
class TestRendererApp : public CefApp, public CefRenderProcessHandler {
 public:
  CefRefPtr<CefRenderProcessHandler> GetRenderProcessHandler() override {
    return this;
  }

  void OnContextCreated(CefRefPtr<CefBrowser> browser,
                        CefRefPtr<CefFrame> frame,
                        CefRefPtr<CefV8Context> context) override {
    if (!frame->IsMain()) {
      return;
    }
    // A new handler per context starts without a callback, so one set by an earlier page is not
    // called for this one.
    handler_ = new TestV8Handler(frame);
    CefRefPtr<CefV8Value> global = context->GetGlobal();
    for (const char* name :
         {"compat_send", "compat_set_callback", "compat_browser_state"}) {
      global->SetValue(name, CefV8Value::CreateFunction(name, handler_),
                       V8_PROPERTY_ATTRIBUTE_NONE);
    }
  }

  void OnContextReleased(CefRefPtr<CefBrowser> browser,
                         CefRefPtr<CefFrame> frame,
                         CefRefPtr<CefV8Context> context) override {
    if (frame->IsMain()) {
      handler_ = nullptr;
    }
  }

  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser,
                                CefRefPtr<CefFrame> frame,
                                CefProcessId source_process,
                                CefRefPtr<CefProcessMessage> message) override {
    // Returning false leaves the message unhandled, also when no main frame context exists yet.
    if (message->GetName() != "to_page" || !handler_) {
      return false;
    }
    handler_->Deliver(message->GetArgumentList()->GetString(0));
    return true;
  }

 private:
  CefRefPtr<TestV8Handler> handler_;
  IMPLEMENT_REFCOUNTING(TestRendererApp);
};

}  // namespace

CefRefPtr<CefApp> CefCompatCreateRendererApp() {
  return new TestRendererApp();
}
