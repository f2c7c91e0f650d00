#ifndef CEFWRAPPER_WRAPPER_V8_HANDLER_H_
#define CEFWRAPPER_WRAPPER_V8_HANDLER_H_

#include <string>

#include "cefwrapper/bounded_text_queue.h"
#include "include/cef_frame.h"
#include "include/cef_v8.h"

// The native side of the page's two functions, n6_linux_cef_sendmessage and
// n6_linux_cef_set_message_callback, for one main frame. Host texts that
// arrive before the page has registered its callback are kept and delivered,
// in order, once it has.
//
// Threading: the renderer's main thread (the page's script thread) only.
class WrapperV8Handler : public CefV8Handler {
 public:
  explicit WrapperV8Handler(CefRefPtr<CefFrame> frame);

  // CefV8Handler methods:
  bool Execute(const CefString& name,
               CefRefPtr<CefV8Value> object,
               const CefV8ValueList& arguments,
               CefRefPtr<CefV8Value>& retval,
               CefString& exception) override;

  // Sends one page text to the browser process.
  void SendToBrowser(const std::string& text);
  // Calls the page's callback with one host text, or keeps the text until
  // the page registers a callback.
  void DeliverToPage(const std::string& text);

  // Adds texts that arrived before this handler existed (ahead of any later
  // ones), and takes back the texts not yet delivered when the document goes.
  void AdoptPendingTexts(BoundedTextQueue texts);
  BoundedTextQueue TakePendingTexts();

  // Delivers the kept texts; runs as its own task after the registration.
  void DeliverPendingTexts();

 private:
  // Calls the callback with one text; its result and exceptions are ignored.
  void CallCallback(const std::string& text);

  CefRefPtr<CefFrame> frame_;
  CefRefPtr<CefV8Value> callback_;
  CefRefPtr<CefV8Context> context_;
  // Host texts waiting for a callback, oldest first.
  BoundedTextQueue pending_texts_;
  bool delivery_posted_ = false;

  IMPLEMENT_REFCOUNTING(WrapperV8Handler);
};

#endif  // CEFWRAPPER_WRAPPER_V8_HANDLER_H_
