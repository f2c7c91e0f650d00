// Public interface between linux-shell and its native extensions.
//
// An extension is a shared object named "*.ext.so" placed beside the
// linux-shell executable. It exports WrapperExtInit, which receives the host
// interface and returns the extension's own interface object (or null to
// refuse loading). This header needs nothing but a C++ compiler.
//
// Binary rules: both interfaces are abstract classes whose tables hold exactly
// the functions below, in this order; never add a virtual destructor or other
// virtual functions before them. Text is NUL-terminated UTF-8. Texts and
// arrays passed in are valid only during the call, except the three folder
// texts, which stay valid until Destroy has returned.
//
// Threads: the host calls every WrapperExtension function, and WrapperExtInit,
// on the program's main thread (which is also the browser's UI thread). An
// extension may call every WrapperExtHost function from any thread, its own
// threads included, from WrapperExtInit until its Destroy has returned; each
// call has done its work when it returns, without waiting for the main loop.
// After Destroy, or once WrapperExtInit has returned null, the host object is
// gone: an extension ends (joins) its own threads before that.
#ifndef CEFWRAPPER_EXTENSIONS_WRAPPER_EXTENSION_H_
#define CEFWRAPPER_EXTENSIONS_WRAPPER_EXTENSION_H_

#include <stddef.h>
#include <stdint.h>

#define WRAPPER_EXT_EXPORT extern "C" __attribute__((visibility("default")))

// Type code of a WrapperExtValue.
enum WrapperExtValueType : int32_t {
  Boolean = 0,  // |number| is 1.0 (true) or 0.0 (false)
  Number = 1,   // |number|
  String = 2,   // |text|
  Null = 3,     // no value
};

struct WrapperExtValue {
  WrapperExtValueType type;
  double number;     // Boolean and Number
  const char* text;  // String
};

struct WrapperExtParam {
  const char* name;
  WrapperExtValue value;
};

// The host, one object per loaded extension.
class WrapperExtHost {
 public:
  // False when the id is already taken (by any extension) or is not UTF-8.
  // Any thread. The page learns the ids in its start-up handshake, so ids
  // registered during WrapperExtInit are the ones it is sure to see.
  virtual bool RegisterComponent(const char* componentId) = 0;
  // Sends one "extension-message" to the page, from this extension's latest
  // registered component id. Any thread: the text is carried to the main
  // thread, and texts sent before the page exists wait for it.
  virtual void SendMessage(const char* messageId,
                           int32_t paramCount,
                           const WrapperExtParam* params,
                           double asyncId) = 0;
  // Any thread; the texts never change.
  virtual const char* GetExecutableDir() = 0;
  virtual const char* GetWwwDir() = 0;
  virtual const char* GetDataDir() = 0;
  // 2 or more asks for OnExtensionsLoaded. Any thread, but only a version set
  // before WrapperExtInit returns is sure to count.
  virtual void SetInterfaceVersion(int32_t version) = 0;
  // One table of named integers shared by all extensions. Any thread; each
  // call sees the table as the calls before it left it.
  virtual void SetSharedValue(const char* name, int32_t value) = 0;
  virtual int32_t GetSharedValue(const char* name) = 0;
  virtual void RemoveSharedValue(const char* name) = 0;

 protected:
  ~WrapperExtHost() = default;
};

// The extension, implemented by its author. The host calls these on the main
// thread only.
class WrapperExtension {
 public:
  // Last call; the library is closed right after it returns. The extension's
  // own threads must have ended when it returns.
  virtual void Destroy() = 0;
  // A page message for one of this extension's component ids. |params| is
  // null when |paramCount| is 0; |asyncId| is -1.0 when the page gave none.
  virtual void OnMessage(const char* messageId,
                         int32_t paramCount,
                         const WrapperExtValue* params,
                         double asyncId) = 0;
  // The browser window exists; page messages may come from now on.
  virtual void OnHostReady() = 0;
  // Every extension has been loaded (interface version 2 or more only).
  virtual void OnExtensionsLoaded() = 0;

 protected:
  ~WrapperExtension() = default;
};

// The entry point every extension exports.
typedef WrapperExtension* (*WrapperExtInitFunction)(WrapperExtHost* host);
WRAPPER_EXT_EXPORT WrapperExtension* WrapperExtInit(WrapperExtHost* host);

#if defined(__arm__) || defined(__aarch64__)
// The layout of the ARM targets, the same on 32-bit and 64-bit, which
// extension binaries rely on.
#if defined(__arm__)
static_assert(sizeof(void*) == 4, "32-bit ARM expected");
#else
static_assert(sizeof(void*) == 8, "64-bit ARM expected");
#endif
static_assert(sizeof(WrapperExtValue) == 24, "WrapperExtValue is 24 bytes");
static_assert(offsetof(WrapperExtValue, type) == 0, "type at 0");
static_assert(offsetof(WrapperExtValue, number) == 8, "number at 8");
static_assert(offsetof(WrapperExtValue, text) == 16, "text at 16");
static_assert(sizeof(WrapperExtParam) == 32, "WrapperExtParam is 32 bytes");
static_assert(offsetof(WrapperExtParam, name) == 0, "name at 0");
static_assert(offsetof(WrapperExtParam, value) == 8, "value at 8");
#endif

#endif  // CEFWRAPPER_EXTENSIONS_WRAPPER_EXTENSION_H_
