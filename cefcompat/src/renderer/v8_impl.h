// CefV8Context and CefV8Value over the JavaScriptCore GLib API.
#ifndef CEFCOMPAT_SRC_RENDERER_V8_IMPL_H_
#define CEFCOMPAT_SRC_RENDERER_V8_IMPL_H_

#include <jsc/jsc.h>

#include "include/cef_v8.h"

namespace cefcompat {

class V8ContextImpl : public CefV8Context {
 public:
  V8ContextImpl(JSCContext* context,
                CefRefPtr<CefBrowser> browser,
                CefRefPtr<CefFrame> frame);
  ~V8ContextImpl() override;

  JSCContext* jsc() const { return context_; }
  // Marks the context released: later calls into it do nothing.
  void Invalidate() {
    valid_ = false;
    global_ = nullptr;
  }

  // The context object already made for |context|, if any.
  static CefRefPtr<V8ContextImpl> Find(JSCContext* context);

  // CefV8Context methods:
  CefRefPtr<CefTaskRunner> GetTaskRunner() override;
  bool IsValid() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefFrame> GetFrame() override;
  CefRefPtr<CefV8Value> GetGlobal() override;
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override;
  bool Eval(const CefString& code,
            const CefString& script_url,
            int start_line,
            CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

 private:
  JSCContext* context_;  // strong reference
  CefRefPtr<CefBrowser> browser_;
  CefRefPtr<CefFrame> frame_;
  CefRefPtr<CefV8Value> global_;  // the global object, made on first use
  bool valid_ = true;

  IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

// Keeps |context| entered for the scope.
class ScopedV8Context {
 public:
  explicit ScopedV8Context(CefRefPtr<CefV8Context> context);
  ~ScopedV8Context();

 private:
  CefRefPtr<CefV8Context> context_;
};

}  // namespace cefcompat

#endif  // CEFCOMPAT_SRC_RENDERER_V8_IMPL_H_
