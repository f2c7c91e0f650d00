// Script values and contexts over JavaScriptCore. A value made without a
// context (CreateBool, CreateString, ...) stays a plain C++ value until it
// is handed to script, where it becomes a value of that context.

#include "src/renderer/v8_impl.h"

#include "include/wrapper/cef_helpers.h"

#include <map>
#include <string>
#include <vector>

namespace cefcompat {
namespace {

// Contexts entered on this (the main) thread, innermost last.
std::vector<CefRefPtr<CefV8Context>>& ContextStack() {
  // The entries are strong references, so an entered context lives at least until it is left.
  // There is no lock; Enter and Exit must stay on the main thread.
  static std::vector<CefRefPtr<CefV8Context>> stack;
  return stack;
}

// Finds the wrapper of a JSCContext that JavaScriptCore hands back in a callback. The pointers are
// not owned: the V8ContextImpl constructor enters them and the destructor takes them out.
std::map<JSCContext*, V8ContextImpl*>& ContextMap() {
  static std::map<JSCContext*, V8ContextImpl*> map;
  return map;
}

// A context entered explicitly wins over the one whose script is calling into native code. Null if
// there is neither. The result is borrowed, not a new reference.
JSCContext* CurrentJsc() {
  auto& stack = ContextStack();
  if (!stack.empty()) {
    return static_cast<V8ContextImpl*>(stack.back().get())->jsc();
  }
  return jsc_context_get_current();
}

// Copies what it needs out of the JSCException, so it stays usable after the context's exception
// is cleared.
class V8ExceptionImpl : public CefV8Exception {
 public:
  explicit V8ExceptionImpl(JSCException* e) {
    char* msg = jsc_exception_get_message(e)
                    ? g_strdup(jsc_exception_get_message(e))
                    : nullptr;
    message_ = msg ? msg : "";
    g_free(msg);
    const char* uri = jsc_exception_get_source_uri(e);
    // Code evaluated without a URL has none to report.
    resource_ = uri ? uri : "";
    line_ = static_cast<int>(jsc_exception_get_line_number(e));
    column_ = static_cast<int>(jsc_exception_get_column_number(e));
  }

  CefString GetMessage() override { return message_; }
  // JavaScriptCore's exceptions carry no source text or offsets.
  CefString GetSourceLine() override {
    NOTIMPLEMENTED();
    return CefString();
  }
  CefString GetScriptResourceName() override { return resource_; }
  int GetLineNumber() override { return line_; }
  int GetStartPosition() override {
    NOTIMPLEMENTED();
    return 0;
  }
  int GetEndPosition() override {
    NOTIMPLEMENTED();
    return 0;
  }
  // JavaScriptCore gives one column only, so start and end are the same.
  int GetStartColumn() override { return column_; }
  int GetEndColumn() override { return column_; }

 private:
  std::string message_;
  std::string resource_;
  int line_ = 0;
  int column_ = 0;
  IMPLEMENT_REFCOUNTING(V8ExceptionImpl);
};

// A script value in one of two forms: a plain C++ value tagged by kind_, or a reference to a live
// JSCValue. jsc_ is non-null only for kJsc, and the methods rely on that: objects, arrays and
// functions exist only in this form, and the tests on jsc_ keep plain values away from the JSC
// calls.
class V8ValueImpl : public CefV8Value {
 public:
  enum Kind { kUndefined, kNull, kBool, kInt, kUInt, kDouble, kString, kJsc };

  explicit V8ValueImpl(Kind kind) : kind_(kind) {}
  // Takes a new reference to |value|.
  explicit V8ValueImpl(JSCValue* value)
      : kind_(kJsc), jsc_(JSC_VALUE(g_object_ref(value))) {}
  ~V8ValueImpl() override {
    // Null for the plain kinds, which own nothing in JavaScriptCore.
    if (jsc_) {
      g_object_unref(jsc_);
    }
  }

  static CefRefPtr<V8ValueImpl> Bool(bool b) {
    CefRefPtr<V8ValueImpl> v = new V8ValueImpl(kBool);
    v->bool_ = b;
    return v;
  }

  // A new reference to this value as a value of |context|.
  JSCValue* ToJsc(JSCContext* context) {
    // The caller must release the result in each case. A value that already belongs to script is
    // returned as it is, whatever context is asked for.
    switch (kind_) {
      case kJsc:
        return JSC_VALUE(g_object_ref(jsc_));
      case kNull:
        return jsc_value_new_null(context);
      case kBool:
        return jsc_value_new_boolean(context, bool_);
      case kInt:
        return jsc_value_new_number(context, int_);
      case kUInt:
        return jsc_value_new_number(context, uint_);
      case kDouble:
        return jsc_value_new_number(context, double_);
      case kString:
        return jsc_value_new_string(context, string_.c_str());
      // Left for kUndefined.
      default:
        return jsc_value_new_undefined(context);
    }
  }

  bool IsValid() override { return true; }
  bool IsUndefined() override {
    return kind_ == kUndefined || (jsc_ && jsc_value_is_undefined(jsc_));
  }
  bool IsNull() override {
    return kind_ == kNull || (jsc_ && jsc_value_is_null(jsc_));
  }
  bool IsBool() override {
    return kind_ == kBool || (jsc_ && jsc_value_is_boolean(jsc_));
  }
  bool IsInt() override {
    if (kind_ == kInt) {
      return true;
    }
    if (!jsc_ || !jsc_value_is_number(jsc_)) {
      return false;
    }
    // Script has one number type, so the value decides: 3 survives the round trip and counts as an
    // int, while 3.5 becomes 3 and does not. A plain kDouble does not get here, so CreateDouble(3)
    // is not an int until script hands it back.
    double d = jsc_value_to_double(jsc_);
    return d == static_cast<double>(static_cast<int32_t>(d));
  }
  bool IsUInt() override {
    if (kind_ == kUInt) {
      return true;
    }
    if (!jsc_ || !jsc_value_is_number(jsc_)) {
      return false;
    }
    double d = jsc_value_to_double(jsc_);
    // The sign is tested first, so a negative number is not converted to unsigned. A script value
    // of 7 is both an int and an unsigned int.
    return d >= 0 && d == static_cast<double>(static_cast<uint32_t>(d));
  }
  bool IsDouble() override {
    // True for each numeric kind, so callers that care about integers have to ask IsInt or IsUInt
    // first.
    return kind_ == kDouble || kind_ == kInt || kind_ == kUInt ||
           (jsc_ && jsc_value_is_number(jsc_));
  }
  bool IsDate() override {
    // The constructor is looked up by name in the value's own context. Plain values are not dates.
    return jsc_ && jsc_value_is_object(jsc_) &&
           jsc_value_object_is_instance_of(jsc_, "Date");
  }
  bool IsString() override {
    return kind_ == kString || (jsc_ && jsc_value_is_string(jsc_));
  }
  bool IsObject() override { return jsc_ && jsc_value_is_object(jsc_); }
  bool IsArray() override { return jsc_ && jsc_value_is_array(jsc_); }
  bool IsArrayBuffer() override {
    return jsc_ && jsc_value_is_array_buffer(jsc_);
  }
  bool IsFunction() override { return jsc_ && jsc_value_is_function(jsc_); }
  bool IsPromise() override {
    return jsc_ && jsc_value_is_object(jsc_) &&
           jsc_value_object_is_instance_of(jsc_, "Promise");
  }
  bool IsSame(CefRefPtr<CefV8Value> that) override {
    V8ValueImpl* other = static_cast<V8ValueImpl*>(that.get());
    if (!other) {
      return false;
    }
    if (other == this) {
      return true;
    }
    // Script values are compared by their JSCValue pointer. Plain values match only as the very
    // same object, so two results of CreateInt(1) are not the same.
    return jsc_ && other->jsc_ == jsc_;
  }
  bool GetBoolValue() override {
    if (kind_ == kBool) {
      return bool_;
    }
    // Script values follow JavaScript's truthiness, so a non-empty string gives true. Plain values
    // of other kinds give false.
    return jsc_ && jsc_value_to_boolean(jsc_);
  }
  int32_t GetIntValue() override {
    if (kind_ == kInt) {
      return int_;
    }
    return jsc_ ? jsc_value_to_int32(jsc_) : static_cast<int32_t>(double_);
  }
  uint32_t GetUIntValue() override {
    if (kind_ == kUInt) {
      return uint_;
    }
    return jsc_ ? static_cast<uint32_t>(jsc_value_to_double(jsc_))
                : static_cast<uint32_t>(double_);
  }
  double GetDoubleValue() override {
    switch (kind_) {
      case kDouble:
        return double_;
      case kInt:
        return int_;
      case kUInt:
        return uint_;
      default:
        // Plain values that are not numbers give 0; script values are converted by JavaScript's
        // rules.
        return jsc_ ? jsc_value_to_double(jsc_) : 0;
    }
  }
  CefString GetStringValue() override {
    if (kind_ == kString) {
      return string_;
    }
    // Does not convert: the number 5 gives an empty string, not "5".
    if (!jsc_ || !jsc_value_is_string(jsc_)) {
      return CefString();
    }
    char* s = jsc_value_to_string(jsc_);
    std::string result = s ? s : "";
    // The string from JavaScriptCore is the caller's to free, once it has been copied.
    g_free(s);
    return result;
  }
  // Set only by ExecuteFunctionWithContext; failures in SetValue show in its return value instead.
  bool HasException() override { return exception_ != nullptr; }
  CefRefPtr<CefV8Exception> GetException() override { return exception_; }
  bool ClearException() override {
    exception_ = nullptr;
    return true;
  }
  bool HasValue(const CefString& key) override {
    CEF_REQUIRE_RENDERER_THREAD();
    // The object test must come first, because jsc_ is null for plain values.
    return IsObject() &&
           jsc_value_object_has_property(jsc_, key.ToString().c_str());
  }
  bool DeleteValue(const CefString& key) override {
    CEF_REQUIRE_RENDERER_THREAD();
    return IsObject() &&
           jsc_value_object_delete_property(jsc_, key.ToString().c_str());
  }
  CefRefPtr<CefV8Value> GetValue(const CefString& key) override {
    CEF_REQUIRE_RENDERER_THREAD();
    if (!IsObject()) {
      return nullptr;
    }
    // A missing property comes back as an undefined value. A null result means that this value is
    // not an object.
    JSCValue* v = jsc_value_object_get_property(jsc_, key.ToString().c_str());
    CefRefPtr<CefV8Value> result = new V8ValueImpl(v);
    g_object_unref(v);
    return result;
  }
  bool SetValue(const CefString& key,
                CefRefPtr<CefV8Value> value,
                PropertyAttribute attribute) override {
    CEF_REQUIRE_RENDERER_THREAD();
    if (!IsObject() || !value) {
      return false;
    }
    // The new value is made in the context of the object that receives it, which need not be the
    // current one.
    JSCContext* context = jsc_value_get_context(jsc_);
    JSCValue* v = static_cast<V8ValueImpl*>(value.get())->ToJsc(context);
    std::string name = key;
    // An ordinary assignment, which runs a setter if the property has one. With attributes the
    // property is defined anew instead.
    if (attribute == V8_PROPERTY_ATTRIBUTE_NONE) {
      jsc_value_object_set_property(jsc_, name.c_str(), v);
    } else {
      // CEF's attributes say what is forbidden and JavaScriptCore's flags what is allowed, so each
      // test is inverted. READONLY with DONTDELETE leaves just the enumerable flag.
      int flags = 0;
      if (!(attribute & V8_PROPERTY_ATTRIBUTE_READONLY)) {
        flags |= JSC_VALUE_PROPERTY_WRITABLE;
      }
      if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTENUM)) {
        flags |= JSC_VALUE_PROPERTY_ENUMERABLE;
      }
      if (!(attribute & V8_PROPERTY_ATTRIBUTE_DONTDELETE)) {
        flags |= JSC_VALUE_PROPERTY_CONFIGURABLE;
      }
      jsc_value_object_define_property_data(
          jsc_, name.c_str(), static_cast<JSCValuePropertyFlags>(flags), v);
    }
    g_object_unref(v);
    // A setter that throws makes this false. The exception is read before it is cleared, and
    // cleared so that it does not surface in a later call.
    bool ok = jsc_context_get_exception(context) == nullptr;
    jsc_context_clear_exception(context);
    return ok;
  }
  CefString GetFunctionName() override { return function_name_; }
  CefRefPtr<CefV8Handler> GetFunctionHandler() override { return handler_; }

  CefRefPtr<CefV8Value> ExecuteFunction(
      CefRefPtr<CefV8Value> object,
      const CefV8ValueList& arguments) override {
    // With no current context this passes null, and the call returns null without running
    // anything.
    return ExecuteFunctionWithContext(CefV8Context::GetCurrentContext(), object,
                                      arguments);
  }

  CefRefPtr<CefV8Value> ExecuteFunctionWithContext(
      CefRefPtr<CefV8Context> context,
      CefRefPtr<CefV8Value> object,
      const CefV8ValueList& arguments) override {
    CEF_REQUIRE_RENDERER_THREAD();
    // IsValid is also false off the renderer thread.
    if (!IsFunction() || !context || !context->IsValid()) {
      return nullptr;
    }
    // Entered for the length of the call, and left on each return path, so native code reached
    // from the function sees this context as current.
    ScopedV8Context scope(context);
    JSCContext* ctx = static_cast<V8ContextImpl*>(context.get())->jsc();
    std::vector<JSCValue*> args;
    for (const auto& arg : arguments) {
      // A null entry becomes undefined rather than shifting the arguments behind it.
      args.push_back(arg ? static_cast<V8ValueImpl*>(arg.get())->ToJsc(ctx)
                         : jsc_value_new_undefined(ctx));
    }
    // Forgets the exception of an earlier call, so HasException speaks of this one.
    exception_ = nullptr;
    JSCValue* result =
        jsc_value_function_callv(jsc_, static_cast<guint>(args.size()),
                                 args.empty() ? nullptr : args.data());
    // ToJsc returned a new reference for each argument.
    for (JSCValue* a : args) {
      g_object_unref(a);
    }
    JSCException* e = jsc_context_get_exception(ctx);
    if (e) {
      exception_ = new V8ExceptionImpl(e);
      jsc_context_clear_exception(ctx);
    }
    if (!result) {
      return nullptr;
    }
    CefRefPtr<CefV8Value> value = new V8ValueImpl(result);
    g_object_unref(result);
    // A call that threw returns null, and the caller finds the reason through GetException.
    return exception_ ? nullptr : value;
  }

  // Fixed at construction. Of the plain value fields below, only the one that matches it has a
  // meaning.
  Kind kind_;
  JSCValue* jsc_ = nullptr;  // strong reference when kind_ is kJsc
  bool bool_ = false;
  int32_t int_ = 0;
  uint32_t uint_ = 0;
  double double_ = 0;
  std::string string_;
  // The name and handler are filled in by CreateFunction only. The same function read back through
  // GetValue is a new wrapper without them.
  std::string function_name_;
  CefRefPtr<CefV8Handler> handler_;
  CefRefPtr<CefV8Exception> exception_;

  IMPLEMENT_REFCOUNTING(V8ValueImpl);
};

// Native state of a function made by CreateFunction.
struct FunctionData {
  // The JavaScript function owns this object and deletes it when the function itself goes away, so
  // the handler lives as long as script can call it.
  std::string name;
  CefString cef_name;  // the same, made once rather than on every call
  CefRefPtr<CefV8Handler> handler;
};

// The native end of functions made by CreateFunction: wraps the arguments, runs the handler, and
// turns its outcome into a script value or a thrown exception.
JSCValue* CallFunction(GPtrArray* args, gpointer user_data) {
  FunctionData* data = static_cast<FunctionData*>(user_data);
  JSCContext* ctx = jsc_context_get_current();
  CefRefPtr<CefV8Context> context = V8ContextImpl::Find(ctx);
  if (!context) {
    // A context not announced to this code still gets a wrapper, but one without browser or frame.
    // It lasts as long as something refers to it.
    context = new V8ContextImpl(ctx, nullptr, nullptr);
  }
  ScopedV8Context scope(context);

  CefV8ValueList arguments;
  // The array may be null when the function is called without arguments.
  for (guint i = 0; args && i < args->len; ++i) {
    arguments.push_back(
        new V8ValueImpl(static_cast<JSCValue*>(g_ptr_array_index(args, i))));
  }
  // The variadic JSC callback has no |this|; the global object stands in.
  CefRefPtr<CefV8Value> object = context->GetGlobal();

  CefRefPtr<CefV8Value> retval;
  CefString exception;
  bool handled = data->handler->Execute(data->cef_name, object, arguments,
                                        retval, exception);
  // An exception takes precedence over any return value the handler also set.
  if (!exception.empty()) {
    jsc_context_throw(ctx, exception.ToString().c_str());
    return jsc_value_new_undefined(ctx);
  }
  if (handled && retval) {
    // JavaScriptCore takes over the reference that ToJsc returns.
    return static_cast<V8ValueImpl*>(retval.get())->ToJsc(ctx);
  }
  // A handler that returns false, or sets no value, yields undefined to the script.
  return jsc_value_new_undefined(ctx);
}

}  // namespace

V8ContextImpl::V8ContextImpl(JSCContext* context,
                             CefRefPtr<CefBrowser> browser,
                             CefRefPtr<CefFrame> frame)
    : context_(JSC_CONTEXT(g_object_ref(context))),
      browser_(browser),
      frame_(frame) {
  // Replaces the entry of an older wrapper for the same JSCContext; the newest is the one that
  // Find returns.
  ContextMap()[context_] = this;
}

V8ContextImpl::~V8ContextImpl() {
  auto& map = ContextMap();
  auto it = map.find(context_);
  // If wrapper B took over the entry of wrapper A, the end of A must leave B findable, so only the
  // object's own entry is erased.
  if (it != map.end() && it->second == this) {
    map.erase(it);
  }
  // Released last, since the pointer is the key of the lookup above.
  g_object_unref(context_);
}

// static
CefRefPtr<V8ContextImpl> V8ContextImpl::Find(JSCContext* context) {
  auto& map = ContextMap();
  auto it = map.find(context);
  // The map holds raw pointers; the returned reference keeps the wrapper alive for the caller.
  return it == map.end() ? nullptr : it->second;
}

CefRefPtr<CefTaskRunner> V8ContextImpl::GetTaskRunner() {
  // Any thread of the web process may ask, as in CEF.
  return CefTaskRunner::GetForThread(TID_RENDERER);
}

bool V8ContextImpl::IsValid() {
  // Any thread may ask; the handle is usable on the renderer thread only.
  return valid_ && CefCurrentlyOn(TID_RENDERER);
}

CefRefPtr<CefBrowser> V8ContextImpl::GetBrowser() {
  CEF_REQUIRE_RENDERER_THREAD();
  return browser_;
}

CefRefPtr<CefFrame> V8ContextImpl::GetFrame() {
  CEF_REQUIRE_RENDERER_THREAD();
  return frame_;
}

CefRefPtr<CefV8Value> V8ContextImpl::GetGlobal() {
  CEF_REQUIRE_RENDERER_THREAD();
  // Made once per context: every function call hands it to the handler.
  if (!global_) {
    JSCValue* global = jsc_context_get_global_object(context_);
    global_ = new V8ValueImpl(global);
    g_object_unref(global);
  }
  return global_;
}

bool V8ContextImpl::Enter() {
  CEF_REQUIRE_RENDERER_THREAD();
  // The same context may be on the stack several times; each Enter needs its own Exit.
  ContextStack().push_back(this);
  return true;
}

bool V8ContextImpl::Exit() {
  CEF_REQUIRE_RENDERER_THREAD();
  auto& stack = ContextStack();
  // Contexts must be left in the reverse order of entering. Anything but the innermost is refused
  // and the stack stays as it was.
  if (stack.empty() || stack.back().get() != this) {
    return false;
  }
  stack.pop_back();
  return true;
}

bool V8ContextImpl::IsSame(CefRefPtr<CefV8Context> that) {
  CEF_REQUIRE_RENDERER_THREAD();
  // Compares the underlying script contexts, so two wrappers of one JSCContext are the same.
  return that && static_cast<V8ContextImpl*>(that.get())->context_ == context_;
}

bool V8ContextImpl::Eval(const CefString& code,
                         const CefString& script_url,
                         int start_line,
                         CefRefPtr<CefV8Value>& retval,
                         CefRefPtr<CefV8Exception>& exception) {
  CEF_REQUIRE_RENDERER_THREAD();
  // An invalidated context runs nothing and leaves both out parameters untouched, so false does
  // not always come with an exception.
  if (!valid_) {
    return false;
  }
  ScopedV8Context scope(this);
  std::string text = code;
  std::string url = script_url;
  // The length is passed explicitly. An empty URL is given as null, meaning no source name.
  JSCValue* result = jsc_context_evaluate_with_source_uri(
      context_, text.c_str(), static_cast<gssize>(text.size()),
      url.empty() ? nullptr : url.c_str(), static_cast<guint>(start_line));
  JSCException* e = jsc_context_get_exception(context_);
  if (e) {
    exception = new V8ExceptionImpl(e);
    // Already copied into the exception object; left pending, it would be taken for the failure of
    // the next call in this context.
    jsc_context_clear_exception(context_);
    if (result) {
      g_object_unref(result);
    }
    return false;
  }
  // The wrapper takes its own reference, so the one from the evaluation is released after it.
  retval = result ? new V8ValueImpl(result) : nullptr;
  if (result) {
    g_object_unref(result);
  }
  return true;
}

ScopedV8Context::ScopedV8Context(CefRefPtr<CefV8Context> context)
    : context_(context) {
  // A null context is allowed, and makes both constructor and destructor do nothing.
  if (context_) {
    context_->Enter();
  }
}

ScopedV8Context::~ScopedV8Context() {
  if (context_) {
    // Scopes end in reverse order of their making, which is the order that Exit demands.
    context_->Exit();
  }
}

}  // namespace cefcompat

using cefcompat::V8ValueImpl;

// static
CefRefPtr<CefV8Context> CefV8Context::GetCurrentContext() {
  CEF_REQUIRE_RENDERER_THREAD();
  auto& stack = cefcompat::ContextStack();
  // The innermost entered context wins. Only without one is JavaScriptCore asked, and it has an
  // answer only while script is calling native code.
  if (!stack.empty()) {
    return stack.back();
  }
  JSCContext* ctx = jsc_context_get_current();
  if (!ctx) {
    return nullptr;
  }
  CefRefPtr<CefV8Context> context = cefcompat::V8ContextImpl::Find(ctx);
  // An unknown context gets a fresh wrapper with neither browser nor frame, so callers must expect
  // null from GetBrowser and GetFrame.
  return context ? context
                 : new cefcompat::V8ContextImpl(ctx, nullptr, nullptr);
}

// static
CefRefPtr<CefV8Context> CefV8Context::GetEnteredContext() {
  CEF_REQUIRE_RENDERER_THREAD();
  // Entered and current context are not told apart here.
  return GetCurrentContext();
}

// static
bool CefV8Context::InContext() {
  CEF_REQUIRE_RENDERER_THREAD();
  return cefcompat::CurrentJsc() != nullptr;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateUndefined() {
  CEF_REQUIRE_RENDERER_THREAD();
  return new V8ValueImpl(V8ValueImpl::kUndefined);
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateNull() {
  CEF_REQUIRE_RENDERER_THREAD();
  return new V8ValueImpl(V8ValueImpl::kNull);
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateBool(bool value) {
  CEF_REQUIRE_RENDERER_THREAD();
  return V8ValueImpl::Bool(value);
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateInt(int32_t value) {
  CEF_REQUIRE_RENDERER_THREAD();
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(V8ValueImpl::kInt);
  v->int_ = value;
  return v;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateUInt(uint32_t value) {
  CEF_REQUIRE_RENDERER_THREAD();
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(V8ValueImpl::kUInt);
  v->uint_ = value;
  return v;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateDouble(double value) {
  CEF_REQUIRE_RENDERER_THREAD();
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(V8ValueImpl::kDouble);
  v->double_ = value;
  return v;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateString(const CefString& value) {
  CEF_REQUIRE_RENDERER_THREAD();
  CefRefPtr<V8ValueImpl> v = new V8ValueImpl(V8ValueImpl::kString);
  v->string_ = value;
  return v;
}

// static
CefRefPtr<CefV8Value> CefV8Value::CreateFunction(
    const CefString& name,
    CefRefPtr<CefV8Handler> handler) {
  CEF_REQUIRE_RENDERER_THREAD();
  JSCContext* ctx = cefcompat::CurrentJsc();
  // Unlike the plain values above, a function must be made in a context at once. Outside a script
  // callback the caller has to enter one first, or gets null.
  if (!ctx || !handler) {
    return nullptr;
  }
  // Handed over to the JavaScript function; the lambda below deletes it when that function is
  // destroyed.
  auto* data = new cefcompat::FunctionData{name, name, handler};
  JSCValue* fn = jsc_value_new_function_variadic(
      ctx, data->name.c_str(), G_CALLBACK(cefcompat::CallFunction), data,
      [](gpointer p) { delete static_cast<cefcompat::FunctionData*>(p); },
      JSC_TYPE_VALUE);
  CefRefPtr<V8ValueImpl> value = new V8ValueImpl(fn);
  g_object_unref(fn);
  // The data is still alive here, because value holds a reference to the function that owns it.
  value->function_name_ = data->name;
  value->handler_ = handler;
  return value;
}
